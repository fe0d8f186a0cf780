# Print and Print Setup.
target_sources(belongo_pictures PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/printing.cpp ${CMAKE_CURRENT_LIST_DIR}/printing.h
)
