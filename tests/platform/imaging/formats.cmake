# Picture files: writers' round trips, multi-page files, the registry, and the readers against
# crafted and hostile files (tests/platform/imaging/corpus).
pkg_check_modules(TIFF_TEST REQUIRED IMPORTED_TARGET libtiff-4)
belongo_test(tst_pictureformats SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pictureformats.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pictures.h LIBS belongo_imaging PkgConfig::TIFF_TEST)
belongo_test(tst_picturereaders SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_picturereaders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pictures.h LIBS belongo_imaging)
target_compile_definitions(tst_picturereaders PRIVATE
    PICTURE_CORPUS="${CMAKE_CURRENT_LIST_DIR}/corpus")

# libFuzzer targets, one per reader of our own; the readers are compiled into each target so that
# they carry the fuzzer's coverage instrumentation. Configure a separate build with clang and
# -DBELONGO_FUZZ=ON, then run e.g. tests/fuzz_pcx -max_len=65536 -rss_limit_mb=4096 <dir>
# (seed it with tests/platform/imaging/corpus).
if(BELONGO_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    foreach(reader stored pcx targa)
        string(TOUPPER ${reader} upper)
        set(target fuzz_${reader})
        add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/fuzz_picture.cpp)
        foreach(unit picture bytes budget bmp graphic pcx targa)
            target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/imaging/${unit}.cpp)
        endforeach()
        target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
        target_compile_definitions(${target} PRIVATE FUZZ_READER=FUZZ_${upper})
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
        target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
        target_link_libraries(${target} PRIVATE Qt6::Gui belongo_error)
        set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    endforeach()
elseif(BELONGO_FUZZ)
    message(WARNING "BELONGO_FUZZ needs clang; the fuzz targets are not built")
endif()
