# Copies a starter list beside the program unless a list of that name is already there: the
# user's own lists are never replaced by a build.
#   cmake -DSOURCE=<starter list> -DTARGET=<list beside the program> -P place_missing.cmake
if(NOT DEFINED SOURCE OR NOT DEFINED TARGET)
    message(FATAL_ERROR "place_missing.cmake needs SOURCE and TARGET")
endif()
if(NOT EXISTS "${TARGET}")
    get_filename_component(folder "${TARGET}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${SOURCE}" "${TARGET}")
endif()
