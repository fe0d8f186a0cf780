# Picture files: the stored picture of an item, the file formats and their registry.
target_sources(belongo_imaging PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/bytes.cpp ${CMAKE_CURRENT_LIST_DIR}/bytes.h
    ${CMAKE_CURRENT_LIST_DIR}/budget.cpp ${CMAKE_CURRENT_LIST_DIR}/budget.h
    ${CMAKE_CURRENT_LIST_DIR}/bmp.cpp ${CMAKE_CURRENT_LIST_DIR}/bmp.h
    ${CMAKE_CURRENT_LIST_DIR}/graphic.cpp ${CMAKE_CURRENT_LIST_DIR}/graphic.h
    ${CMAKE_CURRENT_LIST_DIR}/pcx.cpp ${CMAKE_CURRENT_LIST_DIR}/pcx.h
    ${CMAKE_CURRENT_LIST_DIR}/targa.cpp ${CMAKE_CURRENT_LIST_DIR}/targa.h
    ${CMAKE_CURRENT_LIST_DIR}/tiff.cpp ${CMAKE_CURRENT_LIST_DIR}/tiff.h
    ${CMAKE_CURRENT_LIST_DIR}/formats.cpp ${CMAKE_CURRENT_LIST_DIR}/formats.h
)
target_link_libraries(belongo_imaging PRIVATE PkgConfig::TIFF)
