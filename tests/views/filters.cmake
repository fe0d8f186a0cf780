belongo_test(tst_filters SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_filters.cpp LIBS belongo_views belongo_ui_testing belongo_documents)
belongo_test(tst_filterdialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_filterdialog.cpp LIBS belongo_views belongo_ui_testing belongo_documents)
