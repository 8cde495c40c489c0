#pragma once
// Texts to and from windows: a window's text as a text of the current code
// page, and setting it; the same for an item of a dialog window by its
// number. The main window's text is its caption.
#include <cstdint>

#include "host/host.h"
#include "values/text_value.h"

namespace kolvo {

TextValue TextFromWindow(WindowHandle window);
// No such item: the empty text.
TextValue TextFromDialogItem(WindowHandle window, int32_t item);
void SetWindowTextValue(WindowHandle window, const TextValue& text);
// Does nothing when the item does not exist.
void SetDialogItemText(WindowHandle window, int32_t item, const TextValue& text);

}  // namespace kolvo
