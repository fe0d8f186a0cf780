belongo_test(tst_export SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_export.cpp LIBS belongo_safety belongo_ui_testing)
