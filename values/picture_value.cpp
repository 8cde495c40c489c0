#include "values/picture_value.h"

#include <climits>
#include <cstring>

#include "base/memory_manager.h"
#include "values/icon_value.h"
#include "values/image_codec.h"
#include "values/map_value.h"
#include "values/transparency.h"

namespace kolvo {
namespace {

int32_t AtLeastOne(int32_t side) { return side < 1 ? 1 : side; }

// Unpacks the stored form (32-bit little-endian byte count, then the stream)
// into `size` bytes at `dst`.
void ExpandStoredForm(uint8_t* dst, int64_t size, const uint8_t* stored, int32_t width) {
  int32_t count = static_cast<int32_t>(uint32_t{stored[0]} | uint32_t{stored[1]} << 8 |
                                       uint32_t{stored[2]} << 16 | uint32_t{stored[3]} << 24);
  if (count < 0) count = 0;
  Expand(dst, size, stored + 4, count, width);
}

}  // namespace

PictureBody* PictureTraits::Empty() {
  // Static storage: the empty picture exists before the memory manager and
  // is never freed or written (writers always see a count of 2 or more).
  static uint8_t pixels[32 * 32] = {};
  static PictureBody body = [] {
    PictureBody b;
    b.refs = 1;
    b.state = kTransparencyUnknown;
    b.width = 32;
    b.height = 32;
    b.data = pixels;
    return b;
  }();
  return &body;
}

void PictureTraits::Destroy(PictureBody* body) {
  // A compressed body's data belongs to the container; it is never destroyed
  // while compressed (its count is biased), but stay safe if it were.
  if (body->state != kPictureCompressed) memory::Free(body->data);
  memory::Free(body);
}

PictureBody* PictureTraits::Clone(const PictureBody& body) {
  PictureBody* copy = PictureValue::NewBody(body.width, body.height);
  const int64_t size = int64_t{copy->width} * copy->height;
  if (body.state == kPictureCompressed) {
    ExpandStoredForm(copy->data, size, body.data, copy->width);
    copy->state = kTransparencyUnknown;
  } else {
    std::memcpy(copy->data, body.data, static_cast<size_t>(size));
    copy->state = body.state;
  }
  copy->refs = 1;
  return copy;
}

PictureBody* PictureValue::NewBody(int32_t width, int32_t height) {
  auto* body = static_cast<PictureBody*>(memory::Allocate(sizeof(PictureBody)));
  body->refs = 0;
  body->state = kTransparencyUnknown;
  body->width = AtLeastOne(width);
  body->height = AtLeastOne(height);
  body->data = static_cast<uint8_t*>(memory::Allocate(int64_t{body->width} * body->height));
  return body;
}

PictureBody* PictureValue::NewStaticCompressedBody(int32_t width, int32_t height,
                                                   const uint8_t* stored) {
  auto* body = static_cast<PictureBody*>(memory::Allocate(sizeof(PictureBody)));
  body->refs = kStaticBodyBias;
  body->state = kPictureCompressed;
  body->width = AtLeastOne(width);
  body->height = AtLeastOne(height);
  // The container is mapped read-only; a compressed body's data is only read.
  body->data = const_cast<uint8_t*>(stored);
  return body;
}

void PictureValue::Expand() const {
  if (body_->state != kPictureCompressed) return;
  const int64_t size = pixel_count();
  auto* pixels = static_cast<uint8_t*>(memory::Allocate(size));
  ExpandStoredForm(pixels, size, body_->data, body_->width);
  body_->data = pixels;
  body_->refs -= kStaticBodyBias;
  body_->state = kTransparencyUnknown;
}

const uint8_t* PictureValue::Pixels() const {
  Expand();
  return body_->data;
}

uint8_t* PictureValue::MutablePixels() {
  MakeUnique();
  body_->state = kTransparencyUnknown;
  return body_->data;
}

int32_t PictureValue::TransparencyState() const {
  Expand();
  if (body_->state == kTransparencyUnknown)
    body_->state = ScanTransparency(body_->data, pixel_count());
  return body_->state;
}

void PictureValue::MakeUnique() {
  Expand();
  SharedHandle::MakeUnique();
}

void PictureValue::CreateWithSize(int32_t width, int32_t height) {
  Attach(NewBody(width, height));
}

void PictureValue::New(int32_t width, int32_t height) {
  width = AtLeastOne(width);
  height = AtLeastOne(height);
  // A sole body is never compressed (that count is biased) nor the empty one.
  if (body_->refs != 1) {
    CreateWithSize(width, height);
    return;
  }
  if (body_->width != width || body_->height != height) {
    body_->data = static_cast<uint8_t*>(
        memory::Resize(body_->data, int64_t{width} * height));
    body_->width = width;
    body_->height = height;
  }
  body_->state = kTransparencyUnknown;
}

void PictureValue::FromIcon(const IconValue& icon) {
  const uint8_t* src = icon.Pixels();
  New(kIconSide, kIconSide);
  std::memcpy(body_->data, src, kIconPixels);
}

void PictureValue::FromMap(const MapValue& map) {
  // A side of more cells than a picture side can hold is cut, never wrapped.
  constexpr int32_t kMaxCells = INT32_MAX / kIconSide;
  const int32_t cells_x = map.width() < kMaxCells ? map.width() : kMaxCells;
  const int32_t cells_y = map.height() < kMaxCells ? map.height() : kMaxCells;
  const int32_t w = cells_x * kIconSide;
  PictureValue result;
  result.Attach(NewBody(w, cells_y * kIconSide));
  uint8_t* dst = result.body_->data;
  for (int32_t y = 0; y < cells_y; ++y) {
    for (int32_t x = 0; x < cells_x; ++x) {
      const uint8_t* src = map.Cell(x, y).icon.Pixels();
      uint8_t* block = dst + int64_t{y} * kIconSide * w + int64_t{x} * kIconSide;
      for (int32_t row = 0; row < kIconSide; ++row)
        std::memcpy(block + int64_t{row} * w, src + row * kIconSide, kIconSide);
    }
  }
  *this = result;
}

void PictureValue::FromTranslatedBytes(int32_t width, int32_t height, const uint8_t* bytes,
                                       const uint8_t* table) {
  New(width, height);
  uint8_t* dst = body_->data;
  const int64_t size = pixel_count();
  for (int64_t i = 0; i < size; ++i) dst[i] = table[bytes[i]];
}

}  // namespace kolvo
