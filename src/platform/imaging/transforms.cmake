# The transforms of the picture editor: turns, flips, filters, lightness, crop, resize and colour
# format conversion, run in row bands on every core; palettes quantized by libimagequant.
find_package(Qt6 REQUIRED COMPONENTS Concurrent)
target_sources(belongo_imaging PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/transforms.cpp ${CMAKE_CURRENT_LIST_DIR}/transforms.h
)
target_link_libraries(belongo_imaging PRIVATE Qt6::Concurrent PkgConfig::IMAGEQUANT)
