# Picture files: writers' round trips, multi-page files, the registry, and the readers against
# crafted and hostile files (tests/platform/imaging/corpus).
pkg_check_modules(TIFF_TEST REQUIRED IMPORTED_TARGET libtiff-4)
belongo_test(tst_pictureformats SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pictureformats.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pictures.h LIBS belongo_imaging PkgConfig::TIFF_TEST)
belongo_test(tst_picturereaders SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_picturereaders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pictures.h LIBS belongo_imaging)
target_compile_definitions(tst_picturereaders PRIVATE
    PICTURE_CORPUS="${CMAKE_CURRENT_LIST_DIR}/corpus")
