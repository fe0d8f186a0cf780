# The scanner's conversion, and its reading from a backend that lies about its scans: SANE's dll
# backend loads libsane-liar.so.1 from the folder LD_LIBRARY_PATH names.
pkg_check_modules(TEST_SANE REQUIRED sane-backends)
add_library(sane_liar MODULE ${CMAKE_CURRENT_LIST_DIR}/liarbackend.cpp)
target_include_directories(sane_liar PRIVATE ${TEST_SANE_INCLUDE_DIRS})
set_target_properties(sane_liar PROPERTIES PREFIX "lib" OUTPUT_NAME "sane-liar" SUFFIX ".so.1"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/sane)
belongo_test(tst_scanner SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_scanner.cpp LIBS belongo_imaging)
add_dependencies(tst_scanner sane_liar)
target_compile_definitions(tst_scanner PRIVATE
    LIAR_FOLDER="${CMAKE_BINARY_DIR}/tests/sane")
