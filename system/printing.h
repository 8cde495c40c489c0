#pragma once
// Printing a picture on one page: scaled by whole quarter device pixels to
// the largest size that fits 95 percent of the page, centred horizontally,
// at the top of a page that is taller than wide.
#include <cstdint>

#include "values/picture_value.h"

namespace kolvo {

struct PrintPlacement {
  int32_t scale = 1;  // quarter device pixels per picture pixel
  int32_t left = 0, top = 0, width = 0, height = 0;
};

// Where a W x H picture goes on a page of `page_width` x `page_height`
// device pixels.
PrintPlacement PlaceOnPage(int32_t width, int32_t height, int32_t page_width,
                           int32_t page_height);

// Shows the print dialog and prints the picture; false when it is empty,
// the user cancels or there is no printer. The document is named by the
// title of the active window.
bool PrintPicture(const PictureValue& picture);

}  // namespace kolvo
