# Multi-page TIFF writing with the compression rule of the colour formats.
target_sources(belongo_imaging PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/tiffwriter.cpp ${CMAKE_CURRENT_LIST_DIR}/tiffwriter.h
)
target_link_libraries(belongo_imaging PRIVATE PkgConfig::TIFF)
