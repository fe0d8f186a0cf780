belongo_test(tst_linegraph SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_linegraph.cpp
    LIBS belongo_app belongo_ui_testing)
