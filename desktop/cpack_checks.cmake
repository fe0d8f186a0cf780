# Read by CPack for each generator it runs.
if(CPACK_GENERATOR STREQUAL "DEB")
    find_program(BELONGO_SHLIBDEPS dpkg-shlibdeps)
    if(NOT BELONGO_SHLIBDEPS)
        message(FATAL_ERROR "dpkg-shlibdeps (Debian package dpkg-dev) is needed to work out the package's dependencies")
    endif()
endif()
