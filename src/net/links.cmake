# The mails, the home page and the links of the program's documents; the lettered titles.
target_sources(belongo_net PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/links.cpp ${CMAKE_CURRENT_LIST_DIR}/links.h
    ${CMAKE_CURRENT_LIST_DIR}/title.cpp ${CMAKE_CURRENT_LIST_DIR}/title.h)
