# The picture printer.
target_sources(belongo_imaging PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/printer.cpp ${CMAKE_CURRENT_LIST_DIR}/printer.h
)
target_link_libraries(belongo_imaging PUBLIC Qt6::PrintSupport)
