# The picture editor and the item page's picture round trip.
target_sources(belongo_pictures PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ImageDriver.cpp ${CMAKE_CURRENT_LIST_DIR}/ImageDriver.h
)
