#pragma once
// SoundValue: a reference-counted waveform. PCM samples (8-bit unsigned or
// 16-bit signed little-endian, stereo interleaved left first), or a
// compressed stream whose format header (18 bytes plus its extra bytes)
// starts the data. Sounds loaded from the program container point into its
// bytes and carry the static bias on their count.
#include <cstdint>

#include "values/shared_data.h"

namespace kolvo {

constexpr int32_t kSoundFormatPcm = 1;
constexpr int32_t kSoundDefaultRate = 22050;
constexpr int32_t kSoundFormatHeaderBase = 18;  // a format header without extra bytes

struct SoundBody : SharedBody {
  int32_t size;                // bytes of data, the format header included
  int32_t samples_per_second;
  int32_t format_tag;          // 1 = PCM, else described by the header in the data
  int16_t channels;            // 1 or 2
  int16_t bits_per_sample;     // 8 or 16 for PCM
  // The output engine's device buffer, made on first play; opaque here.
  // Released with the body, never copied.
  void* cached_buffer;
  int32_t header_size;         // 0 for PCM
  uint8_t* data;
};

// Releases the engine's cached buffer of a body that is being freed. The
// sound engine installs its own; by default nothing is done (no buffer is
// ever made without an engine).
using SoundBufferReleaser = void (*)(SoundBody* body);
void SetSoundBufferReleaser(SoundBufferReleaser releaser);

struct SoundTraits {
  // Size 0, 22050 per second, PCM, mono, 16 bits.
  static SoundBody* Empty();
  static void Destroy(SoundBody* body);
  // All fields and the data; the copy has count 1 and no cached buffer.
  static SoundBody* Clone(const SoundBody& body);
};

class SoundValue : public SharedHandle<SoundBody, SoundTraits> {
 public:
  using SharedHandle::SharedHandle;

  // A fresh body of `size` bytes (negative counts as 0), PCM 22050 per
  // second, mono, 16 bits, count 0, contents not set. The caller attaches it.
  static SoundBody* NewBody(int32_t size);
  // The loader's body for a sound record that stays in the container:
  // count kStaticBodyBias, `data` inside the container, `size` bytes there.
  static SoundBody* NewStaticBody(int32_t size, int32_t samples_per_second,
                                  int32_t format_tag, int32_t channels,
                                  int32_t bits_per_sample, int32_t header_size,
                                  const uint8_t* data);

  int32_t size() const { return body_->size; }
  int32_t samples_per_second() const { return body_->samples_per_second; }
  int32_t format_tag() const { return body_->format_tag; }
  int32_t channels() const { return body_->channels; }
  int32_t bits_per_sample() const { return body_->bits_per_sample; }
  int32_t header_size() const { return body_->header_size; }
  bool IsPcm() const { return body_->format_tag == kSoundFormatPcm; }
  bool IsEmpty() const { return body_ == SoundTraits::Empty(); }
  const uint8_t* Data() const { return body_->data; }

  // Write access: made unique first (a static body is always copied).
  uint8_t* MutableData();
  SoundBody& MutableBody();

  // Releases the old body and attaches a fresh one of NewBody(size).
  void Create(int32_t size);
};

}  // namespace kolvo
