belongo_test(tst_printing SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_printing.cpp
    LIBS belongo_pictures belongo_ui_testing)
