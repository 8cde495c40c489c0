// Mixing one 4096-frame block (186 ms of output) with 1, 64 and 1024 active
// channels of 16-bit stereo sound at 22050 or 44100 Hz, at speed 1 or 1.37.
// The counter `core_share` is the fraction of the block's play time that
// one core spends mixing it (0.05 = 5 % of a core), from the fastest block.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "base/memory_manager.h"
#include "sound/mixer.h"
#include "sound/sound_engine.h"

namespace kolvo {
namespace {

constexpr double kBlockSeconds = static_cast<double>(kMixBlockFrames) / 22050;

SoundValue StereoSound(int32_t rate, double seconds) {
  const int32_t frames = static_cast<int32_t>(rate * seconds);
  SoundBody* body = SoundValue::NewBody(frames * 4);
  body->samples_per_second = rate;
  body->channels = 2;
  body->bits_per_sample = 16;
  for (int32_t i = 0; i < frames * 2; ++i) {
    const int16_t v = static_cast<int16_t>((i * 7919) % 20000 - 10000);
    std::memcpy(body->data + 2 * i, &v, 2);
  }
  SoundValue sound;
  sound.Attach(body);
  return sound;
}

void MixBlock(benchmark::State& state) {
  memory::Initialise();
  const int channels = static_cast<int>(state.range(0));
  const int32_t rate = static_cast<int32_t>(state.range(1));
  const double speed = state.range(2) / 100.0;
  const SoundValue sound = StereoSound(rate, 4.0);
  std::vector<SoundChannel> table(static_cast<size_t>(channels));
  for (int c = 0; c < channels; ++c) {
    SoundChannel& ch = table[static_cast<size_t>(c)];
    ch.sound = sound;
    ch.length = sound.size();
    ch.data = sound.Data();
    ch.left_gain = 0.3 + 0.0005 * c;
    ch.right_gain = 0.6 - 0.0004 * c;
    ch.step = speed * rate * 4 / 22050.0;
    ch.position = (c * 4096.0) - static_cast<int>(c * 4096.0 / ch.length) * ch.length;
    ch.loops = kEndlessLoops;
  }
  std::vector<int16_t> block(kMixBlockFrames * 2);
  double fastest = 1e9;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::memset(block.data(), 0, kMixBlockBytes);
    for (SoundChannel& ch : table) MixChannel(ch, block.data(), kMixBlockFrames);
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    fastest = std::min(fastest, took.count());
  }
  // The fastest block, as the share of a core that keeps up with playback.
  state.counters["core_share"] = fastest / kBlockSeconds;
}

BENCHMARK(MixBlock)
    ->ArgNames({"channels", "rate", "speed_pct"})
    ->ArgsProduct({{1, 64, 1024}, {22050, 44100}, {100, 137}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kolvo
