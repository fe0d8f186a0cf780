# Backup and restore: zip archives through libzip, seen by this library only.
target_sources(belongo_safety PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/backup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/backup.h)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(belongo_safety PRIVATE PkgConfig::LIBZIP)
