#pragma once
// The message box, the input dialog and the open and save dialogs that a
// program opens, modal to its active window. The rules here decide what the
// dialog shows from the element's parameters; the host shows it.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kolvo {

// Marks a runtime dialog as open for as long as it lives; in full screen
// the display is repainted fully when it closes.
class ModalBox {
 public:
  ModalBox();
  ~ModalBox();
  ModalBox(const ModalBox&) = delete;
  ModalBox& operator=(const ModalBox&) = delete;

 private:
  bool was_open_;
};

// The title of the active window, the name of printed documents (code page
// bytes).
std::string ActiveWindowTitle();

// The platform's style word of a message box: buttons 0 OK, 1 OK and
// Cancel, 2 Abort, Retry and Ignore, 3 Yes, No and Cancel, 4 Yes and No,
// 5 Retry and Cancel (others: 0); icons 0 none, 1 stop, 2 question,
// 3 exclamation, 4 information (others: none); the default button limited
// to 1 .. the number of buttons.
uint32_t MessageBoxStyle(int32_t icon, int32_t buttons, int32_t default_button);

// The caption cut before its first CR.
std::string_view CaptionBeforeCr(std::string_view caption);

// What an open or save dialog starts with, in the program's code page.
struct FileDialogSetup {
  std::string directory;  // empty: the current directory
  std::string file_name;  // without its extension
  std::string default_extension;
  std::vector<std::pair<std::string, std::string>> filters;  // name, patterns
  int selected_filter = 0;                                   // 0-based; -1: none
};

// The rules for the initial directory and name, the default extension and
// the filters; `all_files` is the language's "All files" text.
FileDialogSetup SetUpFileDialog(std::string_view initial_file, std::string_view names,
                                std::string_view patterns, std::string_view all_files);

}  // namespace kolvo
