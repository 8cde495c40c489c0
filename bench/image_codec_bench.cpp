// Expanding images on first use, against memcpy of the same bytes, and the
// start-up unpacking of the colour lookup table.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "program/color_table_setup.h"
#include "base/memory_manager.h"
#include "values/palette.h"
#include "values/image_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A screen-sized scene: a sky in gradient bands, hills over flat ground with
// a textured (noisy) strip, a hue gradient bar, flat boxes and a ball, and a
// few speckles.
Bytes MakePicture(int w, int h) {
  std::mt19937 rng(1);
  Bytes img(static_cast<size_t>(w) * h);
  auto at = [&](int x, int y) -> uint8_t& { return img[static_cast<size_t>(y) * w + x]; };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int horizon = h / 2 + static_cast<int>(30 * std::sin(x / 70.0)) + (x / 90) % 3 * 4;
      uint8_t v;
      if (y < horizon) {
        v = static_cast<uint8_t>(146 + y * 6 / horizon);  // sky bands, light to dark
      } else if (y < h * 3 / 4) {
        v = 80;  // grass
      } else if (y < h * 3 / 4 + 40) {
        v = static_cast<uint8_t>(74 + rng() % 4);  // gravel texture
      } else {
        v = static_cast<uint8_t>(38 + (y - h * 3 / 4 - 40) / 16);  // soil bands
      }
      at(x, y) = v;
    }
  }
  for (int y = 20; y < 50; ++y)
    for (int x = 0; x < w; ++x) at(x, y) = static_cast<uint8_t>(2 + (x * 35 / w) * 6);  // hue bar
  for (int box = 0; box < 10; ++box) {
    const int bx = static_cast<int>(rng() % (w - 80)), by = static_cast<int>(rng() % (h - 60));
    const int bw = 20 + static_cast<int>(rng() % 60), bh = 10 + static_cast<int>(rng() % 50);
    const auto colour = static_cast<uint8_t>(2 + rng() % 222);
    for (int y = by; y < by + bh; ++y)
      for (int x = bx; x < bx + bw; ++x) at(x, y) = colour;
  }
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 80; ++x) {
      const int d2 = (x - 40) * (x - 40) + (y - 40) * (y - 40);
      if (d2 < 1600) at(400 + x, 120 + y) = static_cast<uint8_t>(56 + d2 / 400);  // shaded ball
    }
  for (int i = 0; i < w * h / 500; ++i) img[rng() % img.size()] = static_cast<uint8_t>(2 + rng() % 222);
  return img;
}

Bytes MakeNoise(int w, int h) {
  std::mt19937 rng(2);
  Bytes img(static_cast<size_t>(w) * h);
  for (auto& v : img) v = static_cast<uint8_t>(2 + rng() % 222);
  return img;
}

// An icon: a shaded ball with a shadow on a transparent background.
Bytes MakeIcon() {
  Bytes img(32 * 32, 0);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const int dx = x - 15, dy = y - 17, d2 = dx * dx + dy * dy;
      if (d2 < 13 * 13) img[y * 32 + x] = static_cast<uint8_t>(20 + d2 / 40);
      else if (y < 6 && x > 6 && x < 26) img[y * 32 + x] = 1;
    }
  }
  return img;
}

// Icons unlike each other: the ball moved, sized and coloured differently,
// with a few speckles, as the tiles of a map are.
Bytes MakeVariedIcon(std::mt19937& rng) {
  Bytes img(32 * 32, 0);
  const int cx = 8 + static_cast<int>(rng() % 16), cy = 8 + static_cast<int>(rng() % 16);
  const int r = 6 + static_cast<int>(rng() % 10);
  const int base = 2 + static_cast<int>(rng() % 200), shade = 20 + static_cast<int>(rng() % 40);
  const auto background = static_cast<uint8_t>(rng() % 3 == 0 ? 2 + rng() % 200 : 0);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const int dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
      img[y * 32 + x] = d2 < r * r ? static_cast<uint8_t>(base + d2 / shade) : background;
    }
  }
  for (int i = 0; i < 12; ++i) img[rng() % img.size()] = static_cast<uint8_t>(2 + rng() % 222);
  return img;
}

struct Compressed {
  Bytes pixels;
  Bytes stream;
  int width;
};

Compressed CompressImage(Bytes pixels, int width) {
  const auto size = static_cast<int64_t>(pixels.size());
  Bytes stream(static_cast<size_t>(kolvo::CompressBound(size)));
  stream.resize(static_cast<size_t>(kolvo::Compress(stream.data(), pixels.data(), size, width)));
  return {std::move(pixels), std::move(stream), width};
}

const Compressed& Picture() {
  static const Compressed c = CompressImage(MakePicture(640, 480), 640);
  return c;
}
const Compressed& Noise() {
  static const Compressed c = CompressImage(MakeNoise(640, 480), 640);
  return c;
}
const Compressed& Icon() {
  static const Compressed c = CompressImage(MakeIcon(), 32);
  return c;
}

const std::vector<Compressed>& IconSet() {
  static const std::vector<Compressed> set = [] {
    std::mt19937 rng(3);
    std::vector<Compressed> icons;
    for (int i = 0; i < 64; ++i) icons.push_back(CompressImage(MakeVariedIcon(rng), 32));
    return icons;
  }();
  return set;
}

void RunExpand(benchmark::State& state, const Compressed& c) {
  const auto size = static_cast<int64_t>(c.pixels.size());
  Bytes out(c.pixels.size());
  for (auto _ : state) {
    const bool ok = kolvo::Expand(out.data(), size, c.stream.data(), static_cast<int64_t>(c.stream.size()), c.width);
    benchmark::DoNotOptimize(ok);
    benchmark::ClobberMemory();
  }
  if (out != c.pixels) state.SkipWithError("expand does not reproduce the image");
  state.SetBytesProcessed(state.iterations() * size);
  state.counters["stream_bytes"] = static_cast<double>(c.stream.size());
}

void RunMemcpy(benchmark::State& state, const Compressed& c) {
  Bytes out(c.pixels.size());
  for (auto _ : state) {
    std::memcpy(out.data(), c.pixels.data(), c.pixels.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(c.pixels.size()));
}

void BM_ExpandPicture640x480(benchmark::State& state) { RunExpand(state, Picture()); }
void BM_MemcpyPicture640x480(benchmark::State& state) { RunMemcpy(state, Picture()); }
// The worst case: nothing but literals.
void BM_ExpandNoise640x480(benchmark::State& state) { RunExpand(state, Noise()); }
void BM_ExpandIcon32x32(benchmark::State& state) { RunExpand(state, Icon()); }
void BM_MemcpyIcon32x32(benchmark::State& state) { RunMemcpy(state, Icon()); }
// 64 different icons in turn, as when a map is first drawn: no one stream
// repeats often enough for the branch predictor to learn it. The time is for
// all 64; the items are icons.
void BM_ExpandIconSet32x32(benchmark::State& state) {
  const std::vector<Compressed>& set = IconSet();
  Bytes out(32 * 32);
  bool all = true;
  for (auto _ : state) {
    for (const Compressed& c : set) {
      const bool ok = kolvo::Expand(out.data(), 32 * 32, c.stream.data(), static_cast<int64_t>(c.stream.size()), 32);
      benchmark::DoNotOptimize(ok);
      benchmark::ClobberMemory();
    }
  }
  for (const Compressed& c : set) {
    kolvo::Expand(out.data(), 32 * 32, c.stream.data(), static_cast<int64_t>(c.stream.size()), 32);
    all = all && out == c.pixels;
  }
  if (!all) state.SkipWithError("expand does not reproduce an icon");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(set.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(set.size()) * 32 * 32);
}

void BM_CompressPicture640x480(benchmark::State& state) {
  const Compressed& c = Picture();
  const auto size = static_cast<int64_t>(c.pixels.size());
  Bytes out(static_cast<size_t>(kolvo::CompressBound(size)));
  for (auto _ : state) benchmark::DoNotOptimize(kolvo::Compress(out.data(), c.pixels.data(), size, c.width));
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_UnpackColorLookupTable(benchmark::State& state) {
  kolvo::memory::Initialise();
  kolvo::BuildStdPalette();
  for (auto _ : state) {
    if (!kolvo::UnpackColorLookupTable()) state.SkipWithError("the resource does not unpack");
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kolvo::kColorLookupSize);
}

BENCHMARK(BM_ExpandPicture640x480);
BENCHMARK(BM_MemcpyPicture640x480);
BENCHMARK(BM_ExpandNoise640x480);
BENCHMARK(BM_ExpandIcon32x32);
BENCHMARK(BM_MemcpyIcon32x32);
BENCHMARK(BM_ExpandIconSet32x32);
BENCHMARK(BM_CompressPicture640x480);
BENCHMARK(BM_UnpackColorLookupTable)->Unit(benchmark::kMicrosecond);

}  // namespace
