# The depreciation chart window.
target_sources(belongo_views PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Ivlncht.cpp ${CMAKE_CURRENT_LIST_DIR}/Ivlncht.h
)
target_link_libraries(belongo_views PUBLIC belongo_chart)
