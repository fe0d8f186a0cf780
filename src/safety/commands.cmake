# The safety commands' rows of the main window's menus.
target_sources(belongo_safety PRIVATE ${CMAKE_CURRENT_LIST_DIR}/commands.cpp ${CMAKE_CURRENT_LIST_DIR}/commands.h)
