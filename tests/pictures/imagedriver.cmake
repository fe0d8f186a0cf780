# The picture editor's window, and the item page's picture round trip through the main window.
belongo_test(tst_imagedriver SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_imagedriver.cpp
    LIBS belongo_app belongo_pictures belongo_ui_testing)
