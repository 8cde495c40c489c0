/*
 * Turns the parameters of the dialog elements into what the host's dialogs show, and marks a
 * runtime dialog as open. MessageBoxStyle and SetUpFileDialog depend on their arguments alone; the
 * second cuts its texts up with the helpers at the top and touches no files. ModalBox and
 * ActiveWindowTitle are the parts that use shared window state.
 */
#include "system/dialogs.h"

#include <algorithm>

#include "controls/window_objects.h"
#include "display/main_window.h"

namespace kolvo {

namespace {

// Number of buttons in each button set, indexed by the set's number 0 .. 5.
constexpr int kButtonCounts[] = {1, 2, 3, 3, 2, 2};

// The result points into the caller's characters, as do the views from Lines and FirstExtension,
// so the text must outlive it.
std::string_view Trim(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// Lines split at CR LF (or a lone LF or CR).
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  if (text.empty()) return lines;
  size_t start = 0;
  // Running up to text.size() itself adds the last line, which has no line end. Empty lines inside
  // are kept, because names and patterns are paired by line number: "a", an empty line and "b"
  // give three entries.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  // A text that ends with a line end has no empty line after it.
  if (!text.empty() && (text.back() == '\n' || text.back() == '\r')) lines.pop_back();
  return lines;
}

// Changes only the ASCII letters; bytes of the code page above 127 stay as they are.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The pattern's first extension: after its first ".", up to a ";".
std::string_view FirstExtension(std::string_view pattern) {
  // "*.txt;*.doc" gives "txt" and "*.*" gives "*"; a pattern without a dot gives an empty
  // extension.
  const size_t dot = pattern.find('.');
  if (dot == std::string_view::npos) return {};
  std::string_view rest = pattern.substr(dot + 1);
  return rest.substr(0, rest.find(';'));
}

}  // namespace

// Remembers the earlier state so that boxes can nest: when an inner one closes, the mark stays set
// for the outer one.
ModalBox::ModalBox() : was_open_(MainWindow.modal_box_open) { MainWindow.modal_box_open = true; }

ModalBox::~ModalBox() {
  MainWindow.modal_box_open = was_open_;
  // Only the outermost box repaints, and only after the mark has been taken back.
  if (!was_open_ && MainWindow.full_screen && MainWindow.shown) RepaintWindow();
}

std::string ActiveWindowTitle() {
  // Before any window object exists the active window is the main window.
  const TextValue title = WindowObjectInUse(Dialog.active) ? ObjectText(Dialog.active)
                                                           : MainWindow.caption;
  return std::string(title.CStr(), static_cast<size_t>(title.Length()));
}

uint32_t MessageBoxStyle(int32_t icon, int32_t buttons, int32_t default_button) {
  // Has to come before the table lookup, which has entries for 0 .. 5 only.
  if (buttons < 0 || buttons > 5) buttons = 0;
  const int32_t count = kButtonCounts[buttons];
  const int32_t chosen = std::clamp(default_button, 1, count);
  static constexpr uint32_t kIcons[] = {0, 0x10, 0x20, 0x30, 0x40};
  const uint32_t icon_bits = icon >= 0 && icon <= 4 ? kIcons[icon] : 0;
  // The default button is stored zero-based from bit 8 up. Icon 2, buttons 4 and default 3: the
  // set has two buttons, so 3 becomes 2, and the result is 4 | 0x20 | 0x100 = 0x124.
  return static_cast<uint32_t>(buttons) | icon_bits | static_cast<uint32_t>(chosen - 1) << 8;
}

std::string_view CaptionBeforeCr(std::string_view caption) {
  return caption.substr(0, caption.find('\r'));
}

FileDialogSetup SetUpFileDialog(std::string_view initial_file, std::string_view names,
                                std::string_view patterns, std::string_view all_files) {
  FileDialogSetup setup;
  // "C:\docs\report.txt" splits into directory "C:\docs", name "report" and default extension
  // "txt".
  const std::string_view initial = Trim(initial_file);
  std::string_view name = initial;
  const size_t slash = initial.rfind('\\');
  if (slash != std::string_view::npos) {
    std::string_view directory = initial.substr(0, slash + 1);
    // Only a root keeps its backslash: "\" or a drive root such as "C:\".
    const bool root = directory == "\\" || (directory.size() == 3 && directory[1] == ':');
    if (!root) directory.remove_suffix(1);
    setup.directory = std::string(directory);
    name = initial.substr(slash + 1);
  } else if (const size_t colon = initial.find(':'); colon != std::string_view::npos) {
    // A drive without a backslash keeps its colon: "C:report" gives directory "C:" and name
    // "report".
    setup.directory = std::string(initial.substr(0, colon + 1));
    name = initial.substr(colon + 1);
  }
  const size_t dot = name.find('.');
  if (dot != std::string_view::npos) {
    const std::string_view extension = name.substr(dot + 1);
    // A wildcard such as "*" is no usable extension; the default then stays empty and is taken
    // from the filters further down.
    if (extension.find('*') == std::string_view::npos) setup.default_extension = extension;
    name = name.substr(0, dot);
  }
  setup.file_name = std::string(name);

  const std::vector<std::string_view> name_lines = Lines(names);
  const std::vector<std::string_view> pattern_lines = Lines(patterns);
  // The longer list decides, and there is at least one filter. A missing or blank name becomes the
  // "All files" text, a missing or blank pattern "*.*".
  const size_t count = std::max<size_t>({name_lines.size(), pattern_lines.size(), 1});
  for (size_t n = 0; n < count; ++n) {
    std::string filter_name(n < name_lines.size() ? Trim(name_lines[n]) : std::string_view());
    if (filter_name.empty()) filter_name = std::string(all_files) + " (*.*)";
    std::string pattern;
    if (n < pattern_lines.size()) {
      // Spaces go everywhere, semicolons only at the ends: "*.txt; *.doc;" becomes "*.txt;*.doc".
      for (char c : Trim(pattern_lines[n])) {
        if (c != ' ') pattern.push_back(c);
      }
    }
    while (!pattern.empty() && pattern.front() == ';') pattern.erase(pattern.begin());
    while (!pattern.empty() && pattern.back() == ';') pattern.pop_back();
    if (pattern.empty()) pattern = "*.*";
    setup.filters.emplace_back(std::move(filter_name), std::move(pattern));
  }

  setup.selected_filter = -1;
  if (setup.default_extension.empty()) {
    for (size_t n = 0; n < setup.filters.size(); ++n) {
      const std::string_view extension = FirstExtension(setup.filters[n].second);
      // Takes the first filter whose extension has no wildcard: with "*.*" and then "*.txt",
      // filter 1 is selected and "txt" is the default.
      if (extension.find('*') == std::string_view::npos) {
        setup.default_extension = std::string(extension);
        setup.selected_filter = static_cast<int>(n);
        break;
      }
    }
  } else {
    // The dot and the semicolon make the whole extension match: ".txt;" is found in "*.txt;" but
    // not in "*.txtx;". The loop does not stop at a match, so the last filter that lists the
    // extension is selected.
    const std::string wanted = "." + Lower(setup.default_extension) + ";";
    for (size_t n = 0; n < setup.filters.size(); ++n) {
      if ((Lower(setup.filters[n].second) + ";").find(wanted) != std::string::npos) {
        setup.selected_filter = static_cast<int>(n);
      }
    }
  }
  return setup;
}

}  // namespace kolvo
