#pragma once
// MusicValue: a standard MIDI file held as bytes. Music loaded from the
// program container points into its bytes and carries the static bias.
#include <cstdint>

#include "values/shared_data.h"

namespace kolvo {

struct MusicBody : SharedBody {
  int32_t size;      // bytes of the MIDI file
  int32_t reserved;  // always 0
  uint8_t* data;
};

struct MusicTraits {
  // Size 0.
  static MusicBody* Empty();
  // Frees the bytes and the body.
  static void Destroy(MusicBody* body);
  static MusicBody* Clone(const MusicBody& body);
};

class MusicValue : public SharedHandle<MusicBody, MusicTraits> {
 public:
  using SharedHandle::SharedHandle;

  // A fresh body of `size` bytes (negative counts as 0), count 0, contents
  // not set. The caller attaches it.
  static MusicBody* NewBody(int32_t size);
  // The loader's body for a music record that stays in the container:
  // count kStaticBodyBias, `data` inside the container.
  static MusicBody* NewStaticBody(int32_t size, const uint8_t* data);

  int32_t size() const { return body_->size; }
  bool IsEmpty() const { return body_ == MusicTraits::Empty(); }
  const uint8_t* Data() const { return body_->data; }

  // Write access: made unique first (a static body is always copied).
  uint8_t* MutableData();

  // Releases the old body and attaches a fresh one of NewBody(size).
  void Create(int32_t size);
};

}  // namespace kolvo
