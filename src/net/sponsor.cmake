# The sponsor rules, the built-in enciphered list, and the wiring of the main window's strip.
target_sources(belongo_net PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/sponsor.cpp ${CMAKE_CURRENT_LIST_DIR}/sponsor.h
    ${CMAKE_CURRENT_LIST_DIR}/sponsorlist.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sponsorpanel.cpp ${CMAKE_CURRENT_LIST_DIR}/sponsorpanel.h)
target_link_libraries(belongo_net PRIVATE belongo_cipher)
