/*
 * Builds, copies and frees the bodies that sound handles share. A body and its sample bytes are
 * two separate blocks of the memory manager, except that a static body borrows its bytes and the
 * empty sound is a global. New bodies leave here with count 0 for Attach, clones with count 1, and
 * Destroy takes both blocks back. Writers go through MakeUnique first, so shared or borrowed bytes
 * stay as they were.
 */
#include "values/sound_value.h"

#include <cstring>
#include <new>

#include "base/memory_manager.h"

namespace kolvo {
namespace {

// Constant-initialised so that handles made during static initialisation
// find it; its data pointer is a real (never written) byte, so copies of
// zero bytes never see a null pointer.
uint8_t g_empty_sound_byte = 0;
SoundBody g_empty_sound{{1}, 0, kSoundDefaultRate, kSoundFormatPcm, 1, 16, nullptr, 0,
                        &g_empty_sound_byte};
SoundBufferReleaser g_buffer_releaser = nullptr;

SoundBody* AllocateBody() {
  void* memory = memory::Allocate(sizeof(SoundBody));
  auto* body = new (memory) SoundBody{};
  // The count stays 0 until a handle attaches the body; Clone and NewStaticBody put their own
  // value here.
  body->refs = 0;
  body->samples_per_second = kSoundDefaultRate;
  body->format_tag = kSoundFormatPcm;
  body->channels = 1;
  body->bits_per_sample = 16;
  return body;
}

}  // namespace

void SetSoundBufferReleaser(SoundBufferReleaser releaser) { g_buffer_releaser = releaser; }

SoundBody* SoundTraits::Empty() { return &g_empty_sound; }

void SoundTraits::Destroy(SoundBody* body) {
  if (body == &g_empty_sound) return;
  // The releaser gets the body itself, so it has to run while the body and its data still exist.
  if (body->cached_buffer != nullptr && g_buffer_releaser != nullptr) g_buffer_releaser(body);
  body->cached_buffer = nullptr;
  // Static bodies never get here: their biased count never reaches 0.
  memory::Free(body->data);
  memory::Free(body);
}

SoundBody* SoundTraits::Clone(const SoundBody& body) {
  SoundBody* copy = SoundValue::NewBody(body.size);
  copy->refs = 1;
  copy->samples_per_second = body.samples_per_second;
  copy->format_tag = body.format_tag;
  copy->channels = body.channels;
  copy->bits_per_sample = body.bits_per_sample;
  copy->header_size = body.header_size;
  if (body.size > 0) std::memcpy(copy->data, body.data, static_cast<size_t>(body.size));
  return copy;
}

SoundBody* SoundValue::NewBody(int32_t size) {
  SoundBody* body = AllocateBody();
  // A size of -5 becomes 0 here, before the allocation below uses it, so the field and the block
  // agree.
  body->size = size < 0 ? 0 : size;
  body->data = static_cast<uint8_t*>(memory::Allocate(body->size));
  return body;
}

SoundBody* SoundValue::NewStaticBody(int32_t size, int32_t samples_per_second,
                                     int32_t format_tag, int32_t channels,
                                     int32_t bits_per_sample, int32_t header_size,
                                     const uint8_t* data) {
  SoundBody* body = AllocateBody();
  body->refs = kStaticBodyBias;
  body->size = size < 0 ? 0 : size;
  body->samples_per_second = samples_per_second;
  body->format_tag = format_tag;
  body->channels = static_cast<int16_t>(channels);
  body->bits_per_sample = static_cast<int16_t>(bits_per_sample);
  body->header_size = header_size;
  body->data = const_cast<uint8_t*>(data);  // never written: a writer copies first
  return body;
}

uint8_t* SoundValue::MutableData() {
  // This may replace body_, so the data pointer is read only afterwards; a pointer taken from
  // Data() earlier can belong to the old body.
  MakeUnique();
  return body_->data;
}

SoundBody& SoundValue::MutableBody() {
  MakeUnique();
  return *body_;
}

void SoundValue::Create(int32_t size) { Attach(NewBody(size)); }

}  // namespace kolvo
