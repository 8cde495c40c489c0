#pragma once
// IconValue: the 32 x 32 image type (map tiles, element icons, cursors).
// Pixels are 32 rows of 32 palette indices, bottom row first. Icons loaded
// from the program container stay compressed (state 4, count biased by
// kStaticBodyBias) until first use; the expansion is shared by every handle.
#include <cstdint>

#include "values/shared_data.h"
#include "values/transparency.h"

namespace kolvo {

constexpr int32_t kIconSide = 32;
constexpr int32_t kIconPixels = kIconSide * kIconSide;  // 1024

struct IconBody : SharedBody {
  // 4 = compressed; 0, 1, 2 = known transparency state; 3 = not yet known.
  int32_t state;
  // Cached window icon and cursor made from the pixels by the display host;
  // null until requested. Opaque here: only the host knows what they are.
  void* icon_handle;
  void* cursor_handle;
  int32_t reserved;
  // Compressed: the stored form (32-bit little-endian byte count, then the
  // stream) inside the container. Otherwise 1024 pixels of our own.
  uint8_t* data;
};

// Releases the host's cached icon and cursor of a body that is being freed.
// The display host installs its own; by default nothing is done (no handle
// is ever made without a host).
using IconHandleDestroyer = void (*)(IconBody* body);
void SetIconHandleDestroyer(IconHandleDestroyer destroyer);

struct IconTraits {
  static IconBody* Empty();
  static void Destroy(IconBody* body);
  // A compressed body is copied from its expanded pixels (state 3), any
  // other keeps its state; the copy has count 1 and no cached handles.
  static IconBody* Clone(const IconBody& body);
};

class IconValue : public SharedHandle<IconBody, IconTraits> {
 public:
  using SharedHandle::SharedHandle;

  // A fresh body: count 0, state 3, no handles, 1024 pixels not set.
  // The caller attaches it to a handle.
  static IconBody* NewBody();
  // The loader's body for an icon that stays in the container: count
  // kStaticBodyBias, state 4, `stored` points at the 32-bit byte count.
  // The loader has checked that count and stream lie inside the container.
  static IconBody* NewStaticCompressedBody(const uint8_t* stored);

  int32_t state() const { return body_->state; }
  bool IsEmpty() const { return body_ == IconTraits::Empty(); }

  // State 4: allocates 1024 pixels, expands the stream into them, removes
  // the bias from the count and sets state 3 (for every handle that shares
  // the body). Otherwise nothing.
  void Expand() const;
  // Read access, expanded first.
  const uint8_t* Pixels() const;
  // Write access: made unique first, state reset to 3. The cached handles
  // of a body that was already unique are dropped too (they show old pixels).
  uint8_t* MutablePixels();

  // The transparency state, scanning the pixels when it is not yet known.
  int32_t TransparencyState() const;
  void set_state(int32_t state) const { body_->state = state; }

  // Expands first, so that the copy of a shared compressed body is made
  // from pixels that every handle then shares.
  void MakeUnique();
  // Gives the handle a body of its own: a sole body is kept (its pixels are
  // about to change, so its state becomes 3 and its cached handles go);
  // otherwise one reference is released and a fresh body is attached
  // (state 3, pixels not set). Callers fill all 1024 pixels afterwards.
  void New();
};

}  // namespace kolvo
