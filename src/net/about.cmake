# The about window and its stored document.
target_sources(belongo_net PRIVATE ${CMAKE_CURRENT_LIST_DIR}/about.cpp ${CMAKE_CURRENT_LIST_DIR}/about.h)
