// The screen of a busy program: a map of 40 x 30 tiles (1280 x 960 pixels)
// whose every tile changes every tick, icons with transparent and shadow
// pixels over the drawing layer, and 100 moving sprites with transparent
// pixels. Measured per frame: the composition, the zoom of the whole frame
// to 2.5 x (and to half size), and a memcpy of the frame buffer as the
// yardstick; the counter `x_memcpy` is each one's fastest frame in units of
// the fastest memcpy, `best_us` that frame in microseconds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "display/frame_buffer.h"
#include "values/palette.h"
#include "display/renderer.h"
#include "display/zoom.h"
#include "tests/support/palette_setup.h"
#include "values/program_stacks.h"
#include "values/sprite_value.h"

namespace kolvo {
namespace {

constexpr int32_t kMapWidth = 40;
constexpr int32_t kMapHeight = 30;
constexpr int kSprites = 100;

IconValue PatternIcon(int variant) {
  IconValue icon;
  icon.New();
  uint8_t* p = icon.MutablePixels();
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const int d = (x - 16) * (x - 16) + (y - 16) * (y - 16);
      p[y * 32 + x] = d < 40   ? 0
                      : d < 60 ? 1
                               : static_cast<uint8_t>(2 + (variant * 37 + x + y) % 200);
    }
  }
  return icon;
}

PictureValue SpritePicture(int variant) {
  PictureValue picture;
  picture.CreateWithSize(32, 40);
  uint8_t* p = picture.MutablePixels();
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 32; ++x) {
      const bool body =
          (x - 16) * (x - 16) * 40 * 40 + (y - 20) * (y - 20) * 32 * 32 < 16 * 16 * 40 * 40;
      p[y * 32 + x] = body ? static_cast<uint8_t>(2 + (variant * 11 + y) % 200) : 0;
    }
  }
  return picture;
}

// Builds the scene once; every benchmark starts from it.
void SetUpScene() {
  static bool done = false;
  if (done) return;
  done = true;
  if (!test::SetUpPaletteAndValues()) std::abort();
  MapValue map(kMapWidth, kMapHeight);
  const IconValue icons[] = {PatternIcon(0), PatternIcon(1), PatternIcon(2), PatternIcon(3)};
  for (int32_t y = 0; y < kMapHeight; ++y)
    for (int32_t x = 0; x < kMapWidth; ++x) map.MutableCell(x, y).icon = icons[(x + 3 * y) % 4];
  Stacks.maps.PushValue(map);
  SetupScreen();
  for (int32_t y = 0; y < Screen.height; ++y)
    for (int32_t x = 0; x < Screen.width; ++x)
      Screen.LayerAt(x, y) = static_cast<uint8_t>(2 + (x ^ y) % 200);
  for (int k = 0; k < kSprites; ++k) {
    SpriteValue value(1, 1);
    value.MutablePictureAt(0) = SpritePicture(k);
    value.MutableBody().level = 1000 + k % 3;
    const int32_t index = Stacks.sprites.PushValue(value);
    SpriteEntry* sprite = Stacks.sprites.At(index);
    sprite->visible = true;
    sprite->pixel_x = (k * 97) % (Screen.width - 32);
    sprite->pixel_y = (k * 61) % (Screen.height - 40);
    sprite->current_y = sprite->pixel_y / 32.0;
    AddToVisibleList(index);
  }
}

// One tick of the scene: every sprite steps four pixels (bouncing at the
// edges), every tile is dirty.
void Tick(int frame) {
  for (int k = 0; k < kSprites; ++k) {
    SpriteEntry* sprite = Stacks.sprites.At(k);
    MarkSprite(*sprite);
    const int dx = ((k + frame / 60) % 2 == 0) ? 4 : -4;
    sprite->pixel_x = std::clamp(sprite->pixel_x + dx, 0, Screen.width - 32);
    sprite->pixel_y = (sprite->pixel_y + 1) % (Screen.height - 40);
    sprite->current_y = sprite->pixel_y / 32.0;
    AddToDrawList(k);
  }
  MarkAll();
}

// Seconds of one memcpy of the frame buffer, the fastest of many.
double MemcpySeconds() {
  static const double seconds = [] {
    SetUpScene();
    std::vector<uint8_t> target(static_cast<size_t>(Screen.pixel_count()));
    double best = 1e9;
    for (int run = 0; run < 2000; ++run) {
      const auto start = std::chrono::steady_clock::now();
      std::memcpy(target.data(), Screen.frame, target.size());
      benchmark::DoNotOptimize(target.data());
      benchmark::ClobberMemory();
      const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
      best = std::min(best, elapsed.count());
    }
    return best;
  }();
  return seconds;
}

// Each frame is timed on its own; the counter takes the fastest frame, so
// that other work on the machine does not move the ratio much.
template <class Body>
void Measure(benchmark::State& state, Body body) {
  const double yardstick = MemcpySeconds();
  double best = 1e9;
  int frame = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body(frame++);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    best = std::min(best, elapsed.count());
  }
  state.counters["x_memcpy"] = best / yardstick;
  state.counters["best_us"] = best * 1e6;
}

void BM_FrameBufferMemcpy(benchmark::State& state) {
  SetUpScene();
  std::vector<uint8_t> target(static_cast<size_t>(Screen.pixel_count()));
  Measure(state, [&](int) {
    std::memcpy(target.data(), Screen.frame, target.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  });
  state.SetBytesProcessed(state.iterations() * Screen.pixel_count());
}
BENCHMARK(BM_FrameBufferMemcpy);

void BM_ComposeBusyScene(benchmark::State& state) {
  SetUpScene();
  Measure(state, [](int frame) {
    Tick(frame);
    ComposeScreen();
    benchmark::DoNotOptimize(Screen.frame);
    ResetChangedRect();
  });
}
BENCHMARK(BM_ComposeBusyScene);

void BM_ZoomWholeFrameTwoAndAHalf(benchmark::State& state) {
  SetUpScene();
  SetZoom(2.5);
  const uint8_t* palette = reinterpret_cast<const uint8_t*>(StdPalette.colours);
  const ChangedRect whole{0, 0, Screen.width, Screen.height};
  Measure(state, [&](int) {
    DisplayBlock block;
    PrepareDisplayBlock(Screen.frame, whole, palette, &block);
    benchmark::DoNotOptimize(block.top_row);
    benchmark::ClobberMemory();
  });
  SetZoom(1.0);
}
BENCHMARK(BM_ZoomWholeFrameTwoAndAHalf);

void BM_ZoomWholeFrameHalfSize(benchmark::State& state) {
  SetUpScene();
  SetZoom(0.5);
  const uint8_t* palette = reinterpret_cast<const uint8_t*>(StdPalette.colours);
  const ChangedRect whole{0, 0, Screen.width, Screen.height};
  Measure(state, [&](int) {
    DisplayBlock block;
    PrepareDisplayBlock(Screen.frame, whole, palette, &block);
    benchmark::DoNotOptimize(block.top_row);
    benchmark::ClobberMemory();
  });
  SetZoom(1.0);
}
BENCHMARK(BM_ZoomWholeFrameHalfSize);

}  // namespace
}  // namespace kolvo
