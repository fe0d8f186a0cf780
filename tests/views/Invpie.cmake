belongo_test(tst_piechart SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_piechart.cpp LIBS belongo_views belongo_ui_testing)
