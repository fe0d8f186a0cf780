# The password lock and the change-password window. The password is kept as an Argon2id hash
# made by libsodium, which only this library sees.
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
target_sources(belongo_safety PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/password.cpp ${CMAKE_CURRENT_LIST_DIR}/password.h
    ${CMAKE_CURRENT_LIST_DIR}/Chgpass.cpp ${CMAKE_CURRENT_LIST_DIR}/Chgpass.h
)
target_link_libraries(belongo_safety PUBLIC belongo_settings PRIVATE PkgConfig::SODIUM)
