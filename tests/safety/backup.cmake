belongo_test(tst_backup SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_backup.cpp LIBS belongo_safety belongo_ui_testing)
# The test reads the archives it checks with libzip itself.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(tst_backup PRIVATE PkgConfig::LIBZIP)
target_include_directories(tst_backup PRIVATE ${PROJECT_SOURCE_DIR}/tests)
