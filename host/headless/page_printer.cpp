/*
 * Builds a printed page in memory as palette indices and writes it out as a PNG. Begin lays a
 * blank sheet, Draw stretches pictures onto it, and End saves the sheet and gives its memory back.
 * Draw and End do nothing unless a page is open.
 */
#include "host/headless/page_printer.h"

#include <algorithm>
#include <cstdio>

#include "host/png_writer.h"

namespace kolvo {

namespace {
constexpr uint8_t kPaper = 255;
}  // namespace

// The suffix goes before the last dot of the file name: "a/b.png" gives "a/b-3.png" for page 3. A
// dot before the last slash belongs to a directory, so "out.d/page" gives "out.d/page-2".
std::string PagePrinter::PagePath(int number) const {
  if (number <= 1) return path_;
  const size_t slash = path_.rfind('/');
  size_t dot = path_.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = path_.size();
  return path_.substr(0, dot) + "-" + std::to_string(number) + path_.substr(dot);
}

PrinterPage PagePrinter::Begin() {
  page_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), kPaper);
  std::fill(std::begin(palette_), std::end(palette_), 0);
  palette_[kPaper * 4] = palette_[kPaper * 4 + 1] = palette_[kPaper * 4 + 2] = 0xFF;
  open_ = true;
  return PrinterPage{width_, height_};
}

void PagePrinter::Draw(const PrintedPicture& p) {
  if (!open_ || p.pixels == nullptr || p.width <= 0 || p.height <= 0 || p.dest_width <= 0 ||
      p.dest_height <= 0) {
    return;
  }
  // The picture's colours, but for the entry that stands for the paper.
  for (int i = 0; i < 255; ++i) {
    // Entries are stored blue, green, red, so 0x00112233 becomes 33, 22, 11.
    palette_[i * 4] = static_cast<uint8_t>(p.palette[i]);
    palette_[i * 4 + 1] = static_cast<uint8_t>(p.palette[i] >> 8);
    palette_[i * 4 + 2] = static_cast<uint8_t>(p.palette[i] >> 16);
  }
  const int32_t x0 = std::max(p.left, 0);
  const int32_t y0 = std::max(p.top, 0);
  const int32_t x1 = static_cast<int32_t>(std::min<int64_t>(int64_t{p.left} + p.dest_width, width_));
  const int32_t y1 =
      static_cast<int32_t>(std::min<int64_t>(int64_t{p.top} + p.dest_height, height_));
  // A picture wholly off the page gives a negative span, clamped here to an empty table.
  std::vector<int32_t> columns(static_cast<size_t>(std::max(x1 - x0, 0)));
  for (int32_t x = x0; x < x1; ++x) {
    // Rounding down keeps the column below p.width: 100 pixels stretched to 300 map offset 299 to
    // 99.
    columns[static_cast<size_t>(x - x0)] =
        static_cast<int32_t>(int64_t{x - p.left} * p.width / p.dest_width);
  }
  for (int32_t y = y0; y < y1; ++y) {
    // Both are seen top row first; both are stored bottom row first.
    const int64_t from_top = int64_t{y - p.top} * p.height / p.dest_height;
    const uint8_t* src = p.pixels + (p.height - 1 - from_top) * int64_t{p.stride};
    uint8_t* dst = page_.data() + static_cast<size_t>(height_ - 1 - y) * static_cast<size_t>(width_);
    for (int32_t x = x0; x < x1; ++x) {
      const uint8_t index = src[columns[static_cast<size_t>(x - x0)]];
      // Index 255 would show as paper, so such pixels take entry 0 instead.
      dst[x] = index == kPaper ? 0 : index;
    }
  }
}

bool PagePrinter::End() {
  if (!open_) return false;
  open_ = false;
  // Counted before writing, so a failed page still uses up its number.
  ++pages_;
  const std::string file = PagePath(pages_);
  const bool written = WriteFramePng(file, page_.data(), width_, height_, palette_);
  if (!written) std::fprintf(stderr, "kolvo: cannot write the printed page %s\n", file.c_str());
  page_.clear();
  page_.shrink_to_fit();
  return written;
}

}  // namespace kolvo
