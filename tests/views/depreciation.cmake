belongo_test(tst_depreciation SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_depreciation.cpp
    LIBS belongo_views belongo_ui_testing)
