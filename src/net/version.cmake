# The version window, fetching from the maker's server through the HTTP client.
target_sources(belongo_net PRIVATE ${CMAKE_CURRENT_LIST_DIR}/version.cpp ${CMAKE_CURRENT_LIST_DIR}/version.h)
target_link_libraries(belongo_net PUBLIC belongo_http PRIVATE belongo_richtext)
