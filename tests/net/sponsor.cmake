# The sponsor rules and the main window's banner and sponsor panel.
belongo_test(tst_sponsor SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sponsor.cpp
    LIBS belongo_net belongo_app belongo_cipher belongo_ui_testing)
