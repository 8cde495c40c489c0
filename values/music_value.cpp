#include "values/music_value.h"

#include <cstring>
#include <new>

#include "base/memory_manager.h"

namespace kolvo {
namespace {

// Constant-initialised; the data pointer is a real byte so that copies of
// zero bytes never see a null pointer.
uint8_t g_empty_music_byte = 0;
MusicBody g_empty_music{{1}, 0, 0, &g_empty_music_byte};

MusicBody* AllocateBody(int32_t size) {
  void* memory = memory::Allocate(sizeof(MusicBody));
  auto* body = new (memory) MusicBody{};
  body->refs = 0;
  body->size = size < 0 ? 0 : size;
  return body;
}

}  // namespace

MusicBody* MusicTraits::Empty() { return &g_empty_music; }

void MusicTraits::Destroy(MusicBody* body) {
  if (body == &g_empty_music) return;
  // Static bodies never get here: their biased count never reaches 0.
  memory::Free(body->data);
  memory::Free(body);
}

MusicBody* MusicTraits::Clone(const MusicBody& body) {
  MusicBody* copy = MusicValue::NewBody(body.size);
  copy->refs = 1;
  if (body.size > 0) std::memcpy(copy->data, body.data, static_cast<size_t>(body.size));
  return copy;
}

MusicBody* MusicValue::NewBody(int32_t size) {
  MusicBody* body = AllocateBody(size);
  body->data = static_cast<uint8_t*>(memory::Allocate(body->size));
  return body;
}

MusicBody* MusicValue::NewStaticBody(int32_t size, const uint8_t* data) {
  MusicBody* body = AllocateBody(size);
  body->refs = kStaticBodyBias;
  body->data = const_cast<uint8_t*>(data);  // never written: a writer copies first
  return body;
}

uint8_t* MusicValue::MutableData() {
  MakeUnique();
  return body_->data;
}

void MusicValue::Create(int32_t size) { Attach(NewBody(size)); }

}  // namespace kolvo
