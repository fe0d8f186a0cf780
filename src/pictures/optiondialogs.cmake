# The option dialogs: Crop, Resize, Format Conversion and Print Options, with the arrows of the
# print sizes and the number reading their fields need.
target_sources(belongo_pictures PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/optionform.cpp ${CMAKE_CURRENT_LIST_DIR}/optionform.h
    ${CMAKE_CURRENT_LIST_DIR}/updown.cpp ${CMAKE_CURRENT_LIST_DIR}/updown.h
    ${CMAKE_CURRENT_LIST_DIR}/convert.cpp ${CMAKE_CURRENT_LIST_DIR}/convert.h
    ${CMAKE_CURRENT_LIST_DIR}/CropForm.cpp ${CMAKE_CURRENT_LIST_DIR}/CropForm.h
    ${CMAKE_CURRENT_LIST_DIR}/ReszForm.cpp ${CMAKE_CURRENT_LIST_DIR}/ReszForm.h
    ${CMAKE_CURRENT_LIST_DIR}/FrmtForm.cpp ${CMAKE_CURRENT_LIST_DIR}/FrmtForm.h
    ${CMAKE_CURRENT_LIST_DIR}/POptForm.cpp ${CMAKE_CURRENT_LIST_DIR}/POptForm.h
)
