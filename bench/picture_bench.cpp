// Picture operations on a 640 x 480 picture: scaling to 1280 x 960 with and
// without the filter, rotating by 0.3 rad, and expanding compressed pictures
// on first use. `picture_bench --write-png FILE` writes the benchmark picture
// (through the palette, transparent pixels with alpha 0) so that other tools
// can be timed on the same image.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "values/palette.h"
#include "tests/support/palette_setup.h"
#include "values/image_codec.h"
#include "values/picture_value.h"

namespace kolvo {
namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

// Smooth colour gradients with a wave in blue, a transparent disc and a
// shadow ring around it: the kind of background pictures programs scale.
const PictureValue& BenchPicture() {
  static const PictureValue picture = [] {
    PictureValue p;
    p.CreateWithSize(kWidth, kHeight);
    uint8_t* px = p.MutablePixels();
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const double d = std::hypot(x - 320.0, y - 240.0);
        uint8_t index;
        if (d < 60) {
          index = 0;
        } else if (d < 70) {
          index = 1;
        } else {
          const int r = x * 255 / (kWidth - 1);
          const int g = y * 255 / (kHeight - 1);
          const int b = static_cast<int>(128 + 127 * std::sin(x / 40.0) * std::cos(y / 30.0));
          index = ColorLookupTable[(b >> 2) * 4096 + (g >> 2) * 64 + (r >> 2)];
        }
        px[y * kWidth + x] = index;
      }
    }
    return p;
  }();
  return picture;
}

void BM_ScaleNearest(benchmark::State& state) {
  const PictureValue& source = BenchPicture();
  for (auto _ : state) {
    PictureValue p(source);
    p.Scale(1280, 960, false, false);
    benchmark::DoNotOptimize(p.Pixels());
  }
}
BENCHMARK(BM_ScaleNearest)->Unit(benchmark::kMillisecond);

void BM_ScaleFiltered(benchmark::State& state) {
  const PictureValue& source = BenchPicture();
  const bool dither = state.range(0) != 0;
  for (auto _ : state) {
    PictureValue p(source);
    p.Scale(1280, 960, true, dither);
    benchmark::DoNotOptimize(p.Pixels());
  }
}
BENCHMARK(BM_ScaleFiltered)->ArgName("dither")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Rotate(benchmark::State& state) {
  const PictureValue& source = BenchPicture();
  const bool smooth = state.range(0) != 0;
  for (auto _ : state) {
    PictureValue p(source);
    p.Rotate(0.3, smooth, false);
    benchmark::DoNotOptimize(p.Pixels());
  }
}
BENCHMARK(BM_Rotate)->ArgName("smooth")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A compressed picture as the loader leaves it, expanded by its first use.
void BM_ExpandOnFirstUse(benchmark::State& state) {
  const PictureValue& source = BenchPicture();
  const int64_t size = source.pixel_count();
  std::vector<uint8_t> stored(4 + CompressBound(size));
  const int64_t n = Compress(stored.data() + 4, source.Pixels(), size, kWidth);
  for (int i = 0; i < 4; ++i) stored[i] = static_cast<uint8_t>(n >> (8 * i));
  for (auto _ : state) {
    PictureValue p(PictureValue::NewStaticCompressedBody(kWidth, kHeight, stored.data()));
    benchmark::DoNotOptimize(p.Pixels());
  }
  state.SetBytesProcessed(state.iterations() * size);
  state.SetLabel(std::to_string(n) + " bytes compressed");
}
BENCHMARK(BM_ExpandOnFirstUse)->Unit(benchmark::kMicrosecond);

bool WritePng(const char* path) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const uint8_t* px = BenchPicture().Pixels();
  std::vector<uint8_t> row(kWidth * 4);
  // PNG rows go top first; pictures are stored bottom row first.
  for (int y = kHeight - 1; y >= 0; --y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t index = px[y * kWidth + x];
      const RgbQuad& c = StdPalette.colours[index];
      row[x * 4 + 0] = c.red;
      row[x * 4 + 1] = c.green;
      row[x * 4 + 2] = c.blue;
      row[x * 4 + 3] = index == 0 ? 0 : 255;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

}  // namespace
}  // namespace kolvo

int main(int argc, char** argv) {
  if (!kolvo::test::SetUpPaletteAndValues()) return 1;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--write-png") == 0) return kolvo::WritePng(argv[i + 1]) ? 0 : 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
