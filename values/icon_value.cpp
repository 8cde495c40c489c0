/*
 * Keeps icon pixels in counted bodies that several handles can share. Reads pass through Expand,
 * which swaps the stored form for real pixels inside the shared body. Writes first make the body
 * unique, then discard the transparency state and the host's cached handles, because both were
 * derived from the old pixels.
 */
#include "values/icon_value.h"

#include <cstring>
#include <new>

#include "base/memory_manager.h"
#include "values/image_codec.h"

namespace kolvo {
namespace {

// Constant-initialised, so handles made during any static initialisation
// find it. Its pixels are replaced by a buffer of the memory manager when
// start-up creates the shared empty values; until then they are these zeros.
// Never written: every writer sees a count of 2 or more and copies.
uint8_t g_empty_icon_pixels[kIconPixels] = {};
IconBody g_empty_icon{{1}, kTransparencyUnknown, nullptr, nullptr, 0, g_empty_icon_pixels};
IconHandleDestroyer g_handle_destroyer = nullptr;

// Expands the stored form (32-bit little-endian count, then the stream).
void ExpandStoredForm(uint8_t* pixels, const uint8_t* stored) {
  // The bytes 5, 1, 0, 0 give 5 + 256 = 261. A count with the top bit set is taken as an empty
  // stream, which leaves all pixels 0.
  const uint32_t count = uint32_t{stored[0]} | uint32_t{stored[1]} << 8 |
                         uint32_t{stored[2]} << 16 | uint32_t{stored[3]} << 24;
  const int64_t stream_size = static_cast<int32_t>(count) < 0 ? 0 : count;
  std::memset(pixels, 0, kIconPixels);
  Expand(pixels, kIconPixels, stored + 4, stream_size, kIconSide);
}

void DropCachedHandles(IconBody* body) {
  if (body->icon_handle == nullptr && body->cursor_handle == nullptr) return;
  // The destroyer reads the handles from the body, so it must run before they are cleared.
  if (g_handle_destroyer != nullptr) g_handle_destroyer(body);
  body->icon_handle = nullptr;
  body->cursor_handle = nullptr;
}

IconBody* AllocateBody() {
  void* memory = memory::Allocate(sizeof(IconBody));
  auto* body = new (memory) IconBody{};
  body->refs = 0;
  body->state = kTransparencyUnknown;
  return body;
}

}  // namespace

void SetIconHandleDestroyer(IconHandleDestroyer destroyer) { g_handle_destroyer = destroyer; }

IconBody* IconTraits::Empty() { return &g_empty_icon; }

void IconTraits::Destroy(IconBody* body) {
  if (body == &g_empty_icon) return;
  DropCachedHandles(body);
  // Compressed data points into the container and is not this body's to free.
  if (body->state != kTransparencyCompressed) memory::Free(body->data);
  memory::Free(body);
}

// The cached handles stay with the source body; if both bodies held them, they would be released
// twice.
IconBody* IconTraits::Clone(const IconBody& body) {
  IconBody* copy = IconValue::NewBody();
  copy->refs = 1;
  if (body.state == kTransparencyCompressed) {
    ExpandStoredForm(copy->data, body.data);
  } else {
    std::memcpy(copy->data, body.data, kIconPixels);
    copy->state = body.state;
  }
  return copy;
}

IconBody* IconValue::NewBody() {
  IconBody* body = AllocateBody();
  body->data = static_cast<uint8_t*>(memory::Allocate(kIconPixels));
  return body;
}

IconBody* IconValue::NewStaticCompressedBody(const uint8_t* stored) {
  IconBody* body = AllocateBody();
  body->refs = kStaticBodyBias;
  body->state = kTransparencyCompressed;
  body->data = const_cast<uint8_t*>(stored);  // never written: expanded before any write
  return body;
}

void IconValue::Expand() const {
  if (body_->state != kTransparencyCompressed) return;
  auto* pixels = static_cast<uint8_t*>(memory::Allocate(kIconPixels));
  // The stored bytes must be read before data is redirected to the new buffer.
  ExpandStoredForm(pixels, body_->data);
  body_->data = pixels;
  body_->refs -= kStaticBodyBias;
  body_->state = kTransparencyUnknown;
}

const uint8_t* IconValue::Pixels() const {
  Expand();
  return body_->data;
}

uint8_t* IconValue::MutablePixels() {
  MakeUnique();
  // Scanning between two writes through the same pointer would cache a state that the second write
  // makes stale, so fetch the pointer again after TransparencyState.
  body_->state = kTransparencyUnknown;
  DropCachedHandles(body_);
  return body_->data;
}

int32_t IconValue::TransparencyState() const {
  Expand();
  if (body_->state == kTransparencyUnknown) {
    body_->state = ScanTransparency(body_->data, kIconPixels);
  }
  return body_->state;
}

void IconValue::MakeUnique() {
  Expand();
  SharedHandle::MakeUnique();
}

void IconValue::New() {
  // The bias keeps a compressed body from counting as sole here, so its container bytes are not
  // reused as pixels.
  if (body_->refs == 1 && body_ != &g_empty_icon) {
    body_->state = kTransparencyUnknown;
    DropCachedHandles(body_);
    return;
  }
  Attach(NewBody());
}

}  // namespace kolvo
