belongo_test(tst_optiondialogs SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_optiondialogs.cpp
    LIBS belongo_pictures)
