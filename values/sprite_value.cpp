/*
 * Manages sprite bodies, each a single block with the head first and the picture handles behind
 * it. Allocation leaves the handles as raw memory; NewBody and Clone construct them in place, and
 * Destroy runs their destructors before it frees the block. The empty sprite lives in static
 * storage and is left alone by Destroy.
 */
#include "values/sprite_value.h"

#include <algorithm>
#include <new>

#include "base/memory_manager.h"

namespace kolvo {
namespace {

void SetDefaults(SpriteBody* body, int32_t phases, int32_t directions) {
  body->phases = std::max(phases, 1);
  body->directions = std::max(directions, 1);
  body->rest_phases = 1;
  body->delay = kSpriteDefaultDelay;
  body->level = kSpriteDefaultLevel;
  body->steps = kSpriteDefaultSteps;
}

// The head only; pictures are constructed by the caller.
SpriteBody* AllocateSpriteBody(int32_t phases, int32_t directions) {
  // Uses the same lower limit of 1 as SetDefaults, so picture_count() later matches the handles
  // there is room for.
  const int64_t pictures = int64_t{std::max(phases, 1)} * std::max(directions, 1);
  void* memory = memory::Allocate(static_cast<int64_t>(sizeof(SpriteBody)) +
                                  pictures * static_cast<int64_t>(sizeof(PictureValue)));
  auto* body = new (memory) SpriteBody{};
  body->refs = 0;
  SetDefaults(body, phases, directions);
  return body;
}

}  // namespace

SpriteBody* SpriteTraits::Empty() {
  // Static storage rather than the memory manager, so that the empty sprite
  // exists whenever the first sprite handle is made.
  alignas(SpriteBody) static unsigned char storage[sizeof(SpriteBody) + sizeof(PictureValue)];
  // Built once, on the first call; the count of 1 set here belongs to no handle.
  static SpriteBody* const body = [] {
    auto* head = new (storage) SpriteBody{};
    head->refs = 1;
    SetDefaults(head, 1, 1);
    new (head->pictures()) PictureValue();
    return head;
  }();
  return body;
}

void SpriteTraits::Destroy(SpriteBody* body) {
  if (body == Empty()) return;
  PictureValue* pictures = body->pictures();
  // The count is read from the head, so the head must stay intact until all handles are destroyed.
  for (int64_t i = body->picture_count() - 1; i >= 0; --i) pictures[i].~PictureValue();
  memory::Free(body);
}

SpriteBody* SpriteTraits::Clone(const SpriteBody& body) {
  SpriteBody* copy = AllocateSpriteBody(body.phases, body.directions);
  copy->refs = 1;
  // The allocation has put defaults in these fields; phases and directions are already those of
  // the source.
  copy->rest_phases = body.rest_phases;
  copy->delay = body.delay;
  copy->level = body.level;
  copy->steps = body.steps;
  const PictureValue* from = body.pictures();
  PictureValue* to = copy->pictures();
  // The target is raw memory, so the handles are copy-constructed in place; assignment would first
  // treat garbage as an old handle.
  for (int64_t i = 0; i < body.picture_count(); ++i) new (&to[i]) PictureValue(from[i]);
  return copy;
}

SpriteBody* SpriteValue::NewBody(int32_t phases, int32_t directions) {
  SpriteBody* body = AllocateSpriteBody(phases, directions);
  PictureValue* pictures = body->pictures();
  for (int64_t i = 0; i < body->picture_count(); ++i) new (&pictures[i]) PictureValue();
  return body;
}

SpriteValue::SpriteValue(int32_t phases, int32_t directions)
    : SharedHandle(NewBody(phases, directions)) {}

void SpriteValue::Recreate(int32_t phases, int32_t directions) {
  // The new body is complete before Attach lets go of the old one.
  Attach(NewBody(phases, directions));
}

const PictureValue& SpriteEntry::CurrentPicture() const {
  // Static, so the returned reference stays valid after the call.
  static const PictureValue empty_picture;
  const SpriteBody& body = *value.body();
  if (phase < 0 || phase >= body.phases || direction < 0 || direction >= body.directions) {
    return empty_picture;
  }
  // With 8 phases, phase 3 of direction 2 is picture 3 + 8 x 2 = 19.
  const PictureValue& picture = value.Picture(phase, direction);
  picture.Expand();
  return picture;
}

}  // namespace kolvo
