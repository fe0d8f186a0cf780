# The test reads the written files back with libtiff itself.
pkg_check_modules(TEST_TIFF REQUIRED IMPORTED_TARGET libtiff-4)
belongo_test(tst_tiffwriter SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tiffwriter.cpp
    LIBS belongo_imaging PkgConfig::TEST_TIFF)
