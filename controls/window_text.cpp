/*
 * Moves text between windows and TextValue, converting between the host's UTF-8 and
 * Language.code_page; the dialog-item functions only look up the control and pass it on to the
 * window functions.
 */
#include "controls/window_text.h"

#include <string>

#include "base/language.h"
#include "display/main_window.h"
#include "host/code_page.h"
#include "host/control_host.h"

namespace kolvo {

TextValue TextFromWindow(WindowHandle window) {
  if (window == kNoWindow) return TextValue();
  // The main window's text comes from the stored caption, without asking the host or converting
  // anything.
  if (window == MainWindow.window) return MainWindow.caption;
  const std::string bytes = Utf8ToCodePage(CurrentHost().Controls().Text(window),
                                           Language.code_page);
  return TextValue::FromBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
}

TextValue TextFromDialogItem(WindowHandle window, int32_t item) {
  const WindowHandle control = CurrentHost().Controls().FindById(window, item);
  return control == kNoWindow ? TextValue() : TextFromWindow(control);
}

void SetWindowTextValue(WindowHandle window, const TextValue& text) {
  if (window == kNoWindow) return;
  const std::string utf8 = CodePageToUtf8(
      std::string_view(text.CStr(), static_cast<size_t>(text.Length())), Language.code_page);
  if (window == MainWindow.window) {
    CurrentHost().SetWindowText(window, utf8);
    // The host's title and the stored caption have to change together, because TextFromWindow
    // answers from the caption alone.
    MainWindow.caption = text;
    return;
  }
  CurrentHost().Controls().SetText(window, utf8);
}

void SetDialogItemText(WindowHandle window, int32_t item, const TextValue& text) {
  const WindowHandle control = CurrentHost().Controls().FindById(window, item);
  if (control != kNoWindow) SetWindowTextValue(control, text);
}

}  // namespace kolvo
