target_sources(belongo_views PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/filters.cpp ${CMAKE_CURRENT_LIST_DIR}/filters.h
    ${CMAKE_CURRENT_LIST_DIR}/filterdialog.cpp ${CMAKE_CURRENT_LIST_DIR}/filterdialog.h
)
