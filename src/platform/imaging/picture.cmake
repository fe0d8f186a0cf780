# The picture: pixels, colour format and resolution.
target_sources(belongo_imaging PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/picture.cpp ${CMAKE_CURRENT_LIST_DIR}/picture.h
)
