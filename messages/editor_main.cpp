/*
 * Runs EnterMessage under RunModule, with EditorInfo supplying the titles and error line.
 */
#include "core/module.h"
#include "messages/editor.h"

int main(int argc, char** argv) {
  return core::RunModule(argc, argv, messages::editor::EditorInfo(), messages::editor::EnterMessage);
}
