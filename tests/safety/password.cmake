belongo_test(tst_password SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_password.cpp
    LIBS belongo_safety belongo_ui_testing)
# The tests make hashes of other costs and kinds than the program's own.
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
target_link_libraries(tst_password PRIVATE PkgConfig::SODIUM)
