belongo_test(tst_lookup SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_lookup.cpp LIBS belongo_views belongo_ui_testing)
