# Scanning through SANE.
target_sources(belongo_imaging PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/scanner.cpp ${CMAKE_CURRENT_LIST_DIR}/scanner.h
)
target_link_libraries(belongo_imaging PRIVATE PkgConfig::SANE)
