# The menu rows of this folder's windows.
target_sources(belongo_views PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/commands.cpp ${CMAKE_CURRENT_LIST_DIR}/commands.h
)
