# The message editor WENTRY.OVL, on the message files; its tests beside it.
add_library(message_editor STATIC
  ${CMAKE_CURRENT_LIST_DIR}/editor_module.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_addressing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_save.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_review.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_bible.cpp)
target_link_libraries(message_editor PUBLIC messages scripture)

board_program(wentry WENTRY.OVL ${CMAKE_CURRENT_LIST_DIR}/editor_main.cpp)
target_link_libraries(wentry PRIVATE message_editor)

if(BOARD_TESTS)
  file(GLOB EDITOR_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/editor/*.cpp)
  board_test(editor_tests ${EDITOR_TESTS} LIBS message_editor dialogue_support)
endif()
