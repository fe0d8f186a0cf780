belongo_test(tst_transforms SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_transforms.cpp LIBS belongo_imaging)
