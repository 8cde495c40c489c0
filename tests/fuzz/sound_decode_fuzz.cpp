// Arbitrary bytes as one SOUND record (size, rate, format tag, channels,
// bits, data), made into a body as the loader makes it, then through the
// decoder and every conversion. Nothing may read or write outside a buffer,
// and every result must be a consistent PCM sound or the sound unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "base/little_endian.h"
#include "base/memory_manager.h"
#include "host/sound_decoder.h"
#include "values/empty_values.h"
#include "values/sound_conversion.h"
#include "values/sound_value.h"

namespace {

using kolvo::SoundValue;

void CheckPcm(const SoundValue& sound) {
  if (!sound.IsPcm()) return;
  if (sound.header_size() != 0 || sound.size() < 0) __builtin_trap();
  unsigned sum = 0;
  for (int32_t i = 0; i < sound.size(); ++i) sum += sound.Data()[i];
  __asm__ volatile("" : : "r"(sum));
}

// A converted sound is PCM, or it is still the coded body it was given.
void CheckConverted(const SoundValue& before, const SoundValue& after) {
  if (!after.IsPcm() && !after.SameBody(before)) __builtin_trap();
  CheckPcm(after);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
  static const bool ready = kolvo::memory::Initialise() && (kolvo::CreateSharedEmptyValues(), true);
  (void)ready;
  if (n < 13) return 0;
  // The record's own size field is ignored: the data is the rest of the input.
  const auto size = static_cast<int32_t>(n - 12);
  const int32_t rate = static_cast<int32_t>(kolvo::ReadU32(data + 4));
  const int32_t tag = kolvo::ReadU16(data + 8);
  const int32_t channels = data[10];
  const int32_t bits = data[11];
  std::vector<uint8_t> bytes(data + 12, data + n);
  int32_t header = 0;
  if (tag != kolvo::kSoundFormatPcm) {
    header = size >= 18 ? 18 + kolvo::ReadU16(bytes.data() + 16) : size;
    if (header > size) header = size;
  }
  const SoundValue original(
      SoundValue::NewStaticBody(size, rate, tag, channels, bits, header, bytes.data()));

  // The decoder on its own, reading in small pieces with a seek back.
  if (tag != kolvo::kSoundFormatPcm && header >= 18) {
    auto decoder = kolvo::SoundDecoder::OpenCoded(bytes.data(), static_cast<size_t>(header),
                                                  bytes.data() + header,
                                                  static_cast<size_t>(size - header));
    if (decoder != nullptr) {
      uint8_t frames[4 * 37];
      for (int k = 0; k < 4 && decoder->Read(1 + (k & 1), 8 << (k >> 1), frames, 37) > 0; ++k) {
      }
      decoder->Seek(0);
      if (decoder->Read(2, 16, frames, 37) > 37) __builtin_trap();
    }
  }

  (void)kolvo::SoundDuration(original);
  for (void (*convert)(SoundValue&) :
       {kolvo::ConvertSoundToPcm, kolvo::ConvertSoundTo8Bits, kolvo::ConvertSoundTo16Bits,
        kolvo::ConvertSoundToStereo, kolvo::ConvertSoundToMono}) {
    SoundValue sound = original;
    convert(sound);
    CheckConverted(original, sound);
    (void)kolvo::SoundDuration(sound);
  }
  // Speeds from 1/16 to 8, either way; rates whose resampling stays small.
  const double factor = (static_cast<int>(data[0]) - 128) / 16.0;
  SoundValue fast = original;
  kolvo::ChangeSoundSpeed(fast, factor == 0 ? 1.5 : factor);
  CheckConverted(original, fast);
  if (rate >= 4000 && rate <= 192000) {
    SoundValue resampled = original;
    kolvo::ResampleSoundTo(resampled, data[1] & 1 ? 44100 : 11025);
    CheckConverted(original, resampled);
  }
  SoundValue joined = original;
  SoundValue other = original;
  kolvo::AppendSound(joined, other);
  CheckPcm(joined);
  return 0;
}
