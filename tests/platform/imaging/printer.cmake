belongo_test(tst_printer SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_printer.cpp LIBS belongo_imaging)
