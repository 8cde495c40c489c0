/*
 * Prints two pages to PNG files and reads the first one back with libpng to check single pixels. A
 * page runs from Begin through any Draw calls to End, after which its file exists; the first page
 * takes the base path itself and the second gets "-2" before the extension.
 */
#include "host/headless/page_printer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace kolvo {
namespace {

// The page as RGB rows, top row first.
std::vector<uint8_t> ReadRgb(const std::string& path, uint32_t* width, uint32_t* height) {
  // libpng's simplified reader needs a zeroed struct with the version set before the first call.
  // On failure the sizes stay unwritten, so the caller's zeros fail its size checks before any
  // pixel is indexed.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // Must come before PNG_IMAGE_SIZE, which computes the buffer from this format: three bytes a
  // pixel.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  *width = image.width;
  *height = image.height;
  return rgb;
}

TEST(PagePrinterTest, PicturesAreStretchedOntoWhitePaperAndEachPageIsAFile) {
  const std::string base = ::testing::TempDir() + std::to_string(getpid()) + "_page.png";
  PagePrinter printer(base, 10, 8);
  ASSERT_TRUE(printer.Available());
  EXPECT_EQ(printer.PagePath(2), ::testing::TempDir() + std::to_string(getpid()) + "_page-2.png");
  const PrinterPage page = printer.Begin();
  EXPECT_EQ(page.width, 10);
  EXPECT_EQ(page.height, 8);
  // 2 x 2 pixels, bottom row first: the top row is 3 4, the bottom 1 2.
  const uint8_t pixels[] = {1, 2, 3, 4};
  uint32_t palette[256] = {};
  palette[1] = 0x112233;
  palette[2] = 0x445566;
  palette[3] = 0x778899;
  palette[4] = 0xAABBCC;
  // The last four numbers place the picture at column 2, row 1, stretched to 4 x 4. Each source
  // pixel thus covers 2 x 2 on paper: columns 2-3 and 4-5, rows 1-2 and 3-4.
  PrintedPicture picture{pixels, 2, 2, 2, palette, 2, 1, 4, 4};
  printer.Draw(picture);
  ASSERT_TRUE(printer.End());
  uint32_t w = 0;
  uint32_t h = 0;
  const std::vector<uint8_t> rgb = ReadRgb(base, &w, &h);
  ASSERT_EQ(w, 10u);
  ASSERT_EQ(h, 8u);
  auto at = [&](int x, int y) {
    const size_t i = (static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 3;
    return uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
  };
  EXPECT_EQ(at(0, 0), 0xFFFFFFu);
  EXPECT_EQ(at(1, 1), 0xFFFFFFu);
  EXPECT_EQ(at(2, 1), 0x778899u);  // the picture's top left
  EXPECT_EQ(at(5, 2), 0xAABBCCu);
  EXPECT_EQ(at(2, 4), 0x112233u);
  EXPECT_EQ(at(5, 4), 0x445566u);
  // Column 6 is the first to the right of the picture, and row 5 below is the first under it; both
  // stay white.
  EXPECT_EQ(at(6, 4), 0xFFFFFFu);
  EXPECT_EQ(at(2, 5), 0xFFFFFFu);
  // The second page gets its own file.
  printer.Begin();
  // Nothing was drawn, yet a blank page is still written.
  ASSERT_TRUE(printer.End());
  EXPECT_EQ(access(printer.PagePath(2).c_str(), F_OK), 0);
  unlink(base.c_str());
  unlink(printer.PagePath(2).c_str());
  EXPECT_FALSE(PagePrinter("", 10, 10).Available());
}

}  // namespace
}  // namespace kolvo
