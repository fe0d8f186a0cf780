# Select Scanner and Scan, with the scanner's own dialog.
target_sources(belongo_pictures PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/scandialog.cpp ${CMAKE_CURRENT_LIST_DIR}/scandialog.h
    ${CMAKE_CURRENT_LIST_DIR}/scanning.cpp ${CMAKE_CURRENT_LIST_DIR}/scanning.h
)
