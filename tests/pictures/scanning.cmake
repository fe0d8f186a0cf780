# Scans with SANE's test backend; the written TIFF files are read back with libtiff.
pkg_check_modules(TEST_TIFF REQUIRED IMPORTED_TARGET libtiff-4)
belongo_test(tst_scanning SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_scanning.cpp
    LIBS belongo_pictures belongo_ui_testing PkgConfig::TEST_TIFF)
