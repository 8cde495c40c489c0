#include "system/printing.h"

#include <algorithm>
#include <cmath>

#include "base/language.h"
#include "host/host.h"
#include "system/dialogs.h"
#include "values/palette.h"

namespace kolvo {

PrintPlacement PlaceOnPage(int32_t width, int32_t height, int32_t page_width,
                           int32_t page_height) {
  const int64_t w = width;
  const int64_t h = height;
  const int64_t c = std::llround(0.95 * page_width);
  const int64_t e = std::llround(0.95 * page_height);
  int64_t k = 1;
  // Both sides stay within 95 percent; k = 1 even when it does not fit.
  while ((w * (k + 1) + 2) / 4 <= c && (h * (k + 1) + 2) / 4 <= e && k < (int64_t{1} << 30)) ++k;
  PrintPlacement place;
  place.scale = static_cast<int32_t>(k);
  place.width = static_cast<int32_t>(std::min<int64_t>((w * k + 2) / 4, INT32_MAX));
  place.height = static_cast<int32_t>(std::min<int64_t>((h * k + 2) / 4, INT32_MAX));
  place.left = std::max(0, (page_width - place.width) / 2);
  place.top = page_width > page_height ? std::max(0, (page_height - place.height) / 2) : 0;
  return place;
}

bool PrintPicture(const PictureValue& picture) {
  if (picture.width() <= 0 || picture.height() <= 0) return false;
  Host& host = CurrentHost();
  bool printed = false;
  {
    ModalBox modal;
    const std::string document = ActiveWindowTitle();
    const std::optional<PrinterPage> page = host.BeginPrint(document, Language.code_page);
    if (page && page->width > 0 && page->height > 0) {
      const PrintPlacement place = PlaceOnPage(picture.width(), picture.height(), page->width,
                                               page->height);
      uint32_t palette[256];
      for (int i = 0; i < 256; ++i) {
        const RgbQuad& q = StdPalette.colours[i];
        palette[i] = uint32_t{q.red} << 16 | uint32_t{q.green} << 8 | q.blue;
      }
      PrintedPicture out;
      out.pixels = picture.Pixels();
      out.width = picture.width();
      out.height = picture.height();
      out.stride = picture.width();
      out.palette = palette;
      out.left = place.left;
      out.top = place.top;
      out.dest_width = place.width;
      out.dest_height = place.height;
      host.PrintPicture(out);
      host.EndPrint();
      printed = true;
    }
  }
  return printed;
}

}  // namespace kolvo
