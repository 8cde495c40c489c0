#pragma once
// The headless host's printer: each page is a white sheet of device pixels
// that printed pictures are stretched onto (nearest pixel, as a copy), and
// goes out as a PNG file: the first as the given name, the next with -2,
// -3, ... before the extension.
#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"

namespace kolvo {

class PagePrinter {
 public:
  PagePrinter(std::string path, int32_t width, int32_t height)
      : path_(std::move(path)), width_(width), height_(height) {}

  bool Available() const { return !path_.empty() && width_ > 0 && height_ > 0; }
  PrinterPage Begin();
  void Draw(const PrintedPicture& picture);
  // Writes the page; false when the file cannot be written.
  bool End();
  // The file of page `number` (1 for the first).
  std::string PagePath(int number) const;

 private:
  std::string path_;
  int32_t width_;
  int32_t height_;
  int pages_ = 0;
  bool open_ = false;
  std::vector<uint8_t> page_;  // bottom row first, index 255 is the white paper
  uint8_t palette_[256 * 4] = {};
};

}  // namespace kolvo
