# The internet services' rows of the main window's menus.
target_sources(belongo_net PRIVATE ${CMAKE_CURRENT_LIST_DIR}/commands.cpp ${CMAKE_CURRENT_LIST_DIR}/commands.h)
