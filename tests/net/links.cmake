# The mails, the web links, the main window's entries and the about window.
belongo_test(tst_links SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_links.cpp
    LIBS belongo_net belongo_app belongo_ui_testing)
