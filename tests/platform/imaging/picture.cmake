belongo_test(tst_picture SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_picture.cpp LIBS belongo_imaging)
