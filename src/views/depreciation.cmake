target_sources(belongo_views PRIVATE ${CMAKE_CURRENT_LIST_DIR} /
               depreciation.cpp ${CMAKE_CURRENT_LIST_DIR} / depreciation.h)
