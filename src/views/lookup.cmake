# The lookup window and the model of its grid.
target_sources(belongo_views PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/lookup.cpp ${CMAKE_CURRENT_LIST_DIR}/lookup.h
    ${CMAKE_CURRENT_LIST_DIR}/lookupmodel.cpp ${CMAKE_CURRENT_LIST_DIR}/lookupmodel.h
)
