# The version window against a web server the test runs on loopback.
belongo_test(tst_versioncheck SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_versioncheck.cpp
    LIBS belongo_net belongo_app belongo_ui_testing Qt6::Network)
