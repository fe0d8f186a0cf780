# The pie charts window and the sums it draws.
target_sources(belongo_views PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Invpie.cpp ${CMAKE_CURRENT_LIST_DIR}/Invpie.h
    ${CMAKE_CURRENT_LIST_DIR}/piesums.cpp ${CMAKE_CURRENT_LIST_DIR}/piesums.h
)
