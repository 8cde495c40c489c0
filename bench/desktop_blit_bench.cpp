// The desktop host's part of a frame: a 1280 x 960 frame buffer shown at
// 2.5 x zoom. The renderer fills the zoom bitmap (3200 x 2400 palette
// indices) from the scaling tables; the desktop host converts it through
// the screen palette into the window's 32-bit picture, and a paint event
// copies the changed part of that picture into the window's backing store.
// Each figure is also given as a ratio against a memcpy of the frame
// buffer. Runs under Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/memory_manager.h"
#include "display/frame_buffer.h"
#include "values/palette.h"
#include "display/zoom.h"
#include "host/desktop/frame_surface.h"
#include "values/empty_values.h"
#include "values/map_value.h"
#include "values/program_stacks.h"

namespace kolvo {
namespace {

constexpr double kZoom = 2.5;

struct Scene {
  std::unique_ptr<QGuiApplication> application;
  FrameSurface surface;
  QImage backing_store;  // what a paint event draws the picture into
  const uint8_t* palette = nullptr;
  double memcpy_seconds = 0;
};

// Seconds per memcpy of the frame buffer, the yardstick of the ratios: the
// best of several warm batches, as the memcpy benchmark itself sees it.
double MeasureMemcpy() {
  const size_t bytes = static_cast<size_t>(Screen.width) * Screen.height;
  std::vector<uint8_t> target(bytes);
  double best = 1e9;
  for (int batch = 0; batch < 10; ++batch) {
    const int rounds = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
      std::memcpy(target.data(), Screen.frame, bytes);
      benchmark::DoNotOptimize(target.data());
      benchmark::ClobberMemory();
    }
    const auto end = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(end - start).count() / rounds);
  }
  return best;
}

Scene& TheScene() {
  static Scene* scene = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    auto* s = new Scene;
    static int argc = 1;
    static char name[] = "desktop_blit_bench";
    static char* argv[] = {name, nullptr};
    s->application = std::make_unique<QGuiApplication>(argc, argv);
    memory::Initialise();
    BuildStdPalette();
    BuildIndexToColorTable();
    BuildShadeTable();
    CreateSharedEmptyValues();
    Stacks.maps.PushValue(MapValue(40, 30));
    SetupScreen();
    // A busy screen: every pixel different from its neighbours.
    for (int32_t y = 0; y < Screen.height; ++y) {
      for (int32_t x = 0; x < Screen.width; ++x) {
        Screen.FrameAt(x, y) = static_cast<uint8_t>(2 + (x * 7 + y * 13) % 222);
      }
    }
    SetZoom(kZoom);
    s->palette = reinterpret_cast<const uint8_t*>(StdPalette.colours);
    s->surface.Resize(Zoom.display_width, Zoom.display_height, Qt::black);
    s->backing_store = QImage(Zoom.display_width, Zoom.display_height, QImage::Format_RGB32);
    s->backing_store.fill(Qt::black);
    s->memcpy_seconds = MeasureMemcpy();
    return s;
  }();
  return *scene;
}

ChangedRect WholeFrame() { return ChangedRect{0, 0, Screen.width, Screen.height}; }

FrameBlit BlitOf(const DisplayBlock& block, const uint8_t* palette) {
  FrameBlit blit;
  blit.x = block.x;
  blit.y = block.y;
  blit.width = block.width;
  blit.height = block.height;
  blit.bits_per_pixel = block.bits_per_pixel;
  blit.stride = block.stride;
  blit.top_row = block.top_row;
  blit.palette = palette;
  return blit;
}

// The whole desktop blit of a changed frame: zoom bitmap, then palette
// conversion into the window picture.
void BM_ZoomAndConvert(benchmark::State& state) {
  Scene& scene = TheScene();
  DisplayBlock block;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    PrepareDisplayBlock(Screen.frame, WholeFrame(), scene.palette, &block);
    const QRect done = scene.surface.Put(BlitOf(block, scene.palette));
    benchmark::DoNotOptimize(done);
  }
  const double per_frame =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations());
  state.counters["ratio_vs_memcpy"] = per_frame / scene.memcpy_seconds;
  state.counters["memcpy_us"] = scene.memcpy_seconds * 1e6;
}
BENCHMARK(BM_ZoomAndConvert)->Unit(benchmark::kMillisecond);

// The desktop host's own conversion of the prepared 3200 x 2400 block.
void BM_ConvertOnly(benchmark::State& state) {
  Scene& scene = TheScene();
  DisplayBlock block;
  PrepareDisplayBlock(Screen.frame, WholeFrame(), scene.palette, &block);
  const FrameBlit blit = BlitOf(block, scene.palette);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const QRect done = scene.surface.Put(blit);
    benchmark::DoNotOptimize(done);
  }
  const double per_frame =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations());
  state.counters["ratio_vs_memcpy"] = per_frame / scene.memcpy_seconds;
}
BENCHMARK(BM_ConvertOnly)->Unit(benchmark::kMillisecond);

// The same block through the plain path, every row looked up on its own
// with ordinary stores: the conversion's peer in this run.
void BM_ConvertPlainRows(benchmark::State& state) {
  Scene& scene = TheScene();
  DisplayBlock block;
  PrepareDisplayBlock(Screen.frame, WholeFrame(), scene.palette, &block);
  uint32_t table[256];
  for (int i = 0; i < 256; ++i) {
    const uint8_t* entry = scene.palette + 4 * i;
    table[i] = qRgb(entry[2], entry[1], entry[0]);
  }
  std::vector<uint32_t> picture(static_cast<size_t>(block.width) * block.height);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int row = 0; row < block.height; ++row) {
      frame_conversion::ConvertRow(block.top_row + row * block.stride,
                                   picture.data() + static_cast<size_t>(row) * block.width,
                                   block.width, table);
    }
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
  }
  const double per_frame =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations());
  state.counters["ratio_vs_memcpy"] = per_frame / scene.memcpy_seconds;
}
BENCHMARK(BM_ConvertPlainRows)->Unit(benchmark::kMillisecond);

// The renderer's part alone: the 8-bit zoom bitmap of the whole frame.
void BM_ZoomOnly(benchmark::State& state) {
  Scene& scene = TheScene();
  DisplayBlock block;
  for (auto _ : state) {
    PrepareDisplayBlock(Screen.frame, WholeFrame(), scene.palette, &block);
    benchmark::DoNotOptimize(block.top_row);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ZoomOnly)->Unit(benchmark::kMillisecond);

// A paint event's copy of the whole picture into the backing store, as the
// main widget draws it.
void PaintInto(QImage& target, const QImage& picture, const QRect& area) {
  QPainter painter(&target);
  painter.drawImage(area.topLeft(), picture, area);
}

void BM_PaintOnly(benchmark::State& state) {
  Scene& scene = TheScene();
  const QRect all = scene.surface.image().rect();
  for (auto _ : state) {
    PaintInto(scene.backing_store, scene.surface.image(), all);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PaintOnly)->Unit(benchmark::kMillisecond);

// Everything the display of a changed frame costs: zoom bitmap,
// conversion and the paint of the rectangle written.
// The tick programs see, in seconds.
constexpr double kTickSeconds = 1.0 / 18.20648;

void BM_ZoomConvertAndPaint(benchmark::State& state) {
  Scene& scene = TheScene();
  DisplayBlock block;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    PrepareDisplayBlock(Screen.frame, WholeFrame(), scene.palette, &block);
    const QRect done = scene.surface.Put(BlitOf(block, scene.palette));
    PaintInto(scene.backing_store, scene.surface.image(), done);
    benchmark::ClobberMemory();
  }
  const double per_frame =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations());
  state.counters["share_of_tick"] = per_frame / kTickSeconds;
  state.counters["ratio_vs_memcpy"] = per_frame / scene.memcpy_seconds;
}
BENCHMARK(BM_ZoomConvertAndPaint)->Unit(benchmark::kMillisecond);

// A typical changed rectangle: a sprite of 64 x 64 pixels that moved by a
// few pixels.
void BM_SmallRectangle(benchmark::State& state) {
  Scene& scene = TheScene();
  DisplayBlock block;
  const ChangedRect moved{600, 400, 672, 468};
  for (auto _ : state) {
    PrepareDisplayBlock(Screen.frame, moved, scene.palette, &block);
    const QRect done = scene.surface.Put(BlitOf(block, scene.palette));
    PaintInto(scene.backing_store, scene.surface.image(), done);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SmallRectangle)->Unit(benchmark::kMicrosecond);

// The yardstick itself.
void BM_MemcpyFrame(benchmark::State& state) {
  TheScene();
  const size_t bytes = static_cast<size_t>(Screen.width) * Screen.height;
  std::vector<uint8_t> target(bytes);
  for (auto _ : state) {
    std::memcpy(target.data(), Screen.frame, bytes);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kolvo
