belongo_test(tst_backup SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_backup.cpp LIBS belongo_safety belongo_documents belongo_ui_testing)
# The test reads the archives it checks with libzip itself.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(tst_backup PRIVATE PkgConfig::LIBZIP)
target_include_directories(tst_backup PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# A backup that runs until it is killed, as in another copy of the program.
add_executable(backup_writer ${CMAKE_CURRENT_LIST_DIR}/backup_writer.cpp)
target_link_libraries(backup_writer PRIVATE belongo_safety)
set_target_properties(backup_writer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(tst_backup backup_writer)
target_compile_definitions(tst_backup PRIVATE BACKUP_WRITER="$<TARGET_FILE:backup_writer>")
