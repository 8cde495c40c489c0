// The window picture's conversion of blitted blocks against a plain loop
// that looks every pixel up on its own: small and large blocks (the large
// ones take the streaming path), repeated rows in runs of every length,
// odd widths, every alignment of the target column, clipping at all four
// edges, bottom-up strides and palette changes between blits.
#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/desktop/frame_surface.h"

namespace kolvo {
namespace {

class FrameSurfaceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "frame_surface_check";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: Qt must not be torn down by the
    // static destructors.
    if (application_ == nullptr) application_ = new QGuiApplication(argc, argv);
  }

  static std::vector<uint8_t> Palette(uint32_t seed) {
    std::vector<uint8_t> palette(1024);
    for (size_t i = 0; i < palette.size(); ++i) {
      palette[i] = static_cast<uint8_t>((i * 37 + seed * 101 + (i >> 2) * 11) & 0xFF);
    }
    return palette;
  }

  static QGuiApplication* application_;
};
QGuiApplication* FrameSurfaceTest::application_ = nullptr;

uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  return x ^ (x >> 16);
}

struct Block {
  int x, y, width, height;
  int repeat;          // each source row appears this many times in a row (1 .. 5)
  bool bottom_up;      // negative stride
};

TEST_F(FrameSurfaceTest, BlocksConvertAsAPlainPerPixelLookupWould) {
  const int surface_width = 3300;
  const int surface_height = 2500;
  const QColor fill(10, 20, 30);
  const std::vector<Block> blocks = {
      {0, 0, 3200, 2400, 3, false},      // a whole zoomed frame: streaming
      {3, 1, 3201, 2401, 2, false},      // large, odd width, unaligned column
      {-7, -5, 2100, 2200, 1, true},     // clipped left and top, bottom-up
      {1500, 1200, 2000, 1500, 4, false},  // clipped right and bottom
      {5, 7, 1, 1, 1, false},            // one pixel
      {9, 2, 15, 9, 5, false},           // narrower than a step, runs of five
      {2, 3, 333, 77, 2, true},          // small: cached stores
      {6, 0, 1, 2400, 3, false},         // one column
      {-4000, 0, 100, 10, 1, false},     // entirely outside
  };
  FrameSurface surface;
  surface.Resize(surface_width, surface_height, fill);
  // The plain picture: what the surface must hold after every blit.
  std::vector<uint32_t> expected(static_cast<size_t>(surface_width) * surface_height,
                                 qRgb(fill.red(), fill.green(), fill.blue()));
  for (size_t n = 0; n < blocks.size(); ++n) {
    const Block& b = blocks[n];
    SCOPED_TRACE("block " + std::to_string(n));
    const std::vector<uint8_t> palette = Palette(static_cast<uint32_t>(n % 3));
    const int64_t stride = b.width + 13;
    std::vector<uint8_t> pixels(static_cast<size_t>(stride * b.height));
    for (int row = 0; row < b.height; ++row) {
      const int source_row = row / b.repeat;
      for (int col = 0; col < b.width; ++col) {
        pixels[static_cast<size_t>(row * stride + col)] =
            static_cast<uint8_t>(Hash(static_cast<uint32_t>(source_row * 7919 + col + n * 131)));
      }
    }
    FrameBlit blit;
    blit.x = b.x;
    blit.y = b.y;
    blit.width = b.width;
    blit.height = b.height;
    blit.bits_per_pixel = 8;
    blit.palette = palette.data();
    if (b.bottom_up) {
      // The same rows, stored bottom row first.
      std::vector<uint8_t> flipped(pixels.size());
      for (int row = 0; row < b.height; ++row) {
        std::copy_n(pixels.begin() + row * stride, stride,
                    flipped.begin() + (b.height - 1 - row) * stride);
      }
      pixels.swap(flipped);
      blit.top_row = pixels.data() + (b.height - 1) * stride;
      blit.stride = -stride;
    } else {
      blit.top_row = pixels.data();
      blit.stride = stride;
    }
    const QRect written = surface.Put(blit);
    const QRect expected_rect =
        QRect(b.x, b.y, b.width, b.height).intersected(QRect(0, 0, surface_width, surface_height));
    EXPECT_EQ(written, expected_rect);
    for (int y = expected_rect.top(); y <= expected_rect.bottom(); ++y) {
      const uint8_t* src = blit.top_row + (y - b.y) * blit.stride;
      for (int x = expected_rect.left(); x <= expected_rect.right(); ++x) {
        const uint8_t* entry = palette.data() + 4 * src[x - b.x];
        expected[static_cast<size_t>(y) * surface_width + x] = qRgb(entry[2], entry[1], entry[0]);
      }
    }
    const QImage& image = surface.image();
    int wrong = 0;
    for (int y = 0; y < surface_height && wrong < 5; ++y) {
      const auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
      for (int x = 0; x < surface_width && wrong < 5; ++x) {
        const uint32_t want = expected[static_cast<size_t>(y) * surface_width + x];
        if (line[x] != want) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << line[x]
                        << " instead of " << want;
          ++wrong;
        }
      }
    }
  }
}

TEST_F(FrameSurfaceTest, RowStepsMatchTheLookupForEveryCountAndRowNumber) {
  std::vector<uint32_t> table(256);
  for (int i = 0; i < 256; ++i) table[i] = Hash(static_cast<uint32_t>(i)) | 0xFF000000u;
  std::vector<uint8_t> src(200);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(Hash(static_cast<uint32_t>(i + 5)));
  for (bool streaming : {false, true}) {
    for (int rows = 1; rows <= 4; ++rows) {
      for (int count = 0; count <= 41; ++count) {
        for (int offset = 0; offset < 4; ++offset) {
          SCOPED_TRACE(std::to_string(rows) + " rows, " + std::to_string(count) + " pixels, offset " +
                       std::to_string(offset) + (streaming ? ", streaming" : ""));
          // Rows of the output apart by a stride that is not a multiple of
          // 16 bytes for odd offsets, so both store paths are taken.
          const int stride = 64 + offset;
          std::vector<uint32_t> out(static_cast<size_t>(stride) * 5 + 8, 0xDEADBEEFu);
          uint32_t* dst[4];
          for (int r = 0; r < rows; ++r) dst[r] = out.data() + 1 + r * stride + offset;
          frame_conversion::ConvertRows(src.data() + offset, dst, rows, count, table.data(), streaming);
          frame_conversion::FinishStreaming();
          for (int r = 0; r < rows; ++r) {
            for (int i = 0; i < count; ++i) ASSERT_EQ(dst[r][i], table[src[offset + i]]) << i;
            ASSERT_EQ(dst[r][count], 0xDEADBEEFu) << "wrote past the row";
            ASSERT_EQ(dst[r][-1], 0xDEADBEEFu) << "wrote before the row";
          }
          std::vector<uint32_t> single(static_cast<size_t>(count) + 1, 0xDEADBEEFu);
          frame_conversion::ConvertRow(src.data() + offset, single.data(), count, table.data());
          for (int i = 0; i < count; ++i) ASSERT_EQ(single[i], table[src[offset + i]]);
          ASSERT_EQ(single[count], 0xDEADBEEFu);
        }
      }
    }
  }
}

}  // namespace
}  // namespace kolvo
