#pragma once
// SpriteValue: the animated figure. The shared body holds the pictures,
// one per animation phase and direction, and the parameters that drive
// animation and movement; each sprite variable (SpriteEntry) adds its own
// run-time state on top of a handle to a body.
#include <cstdint>

#include "values/picture_value.h"
#include "values/shared_data.h"

namespace kolvo {

constexpr int32_t kSpriteDefaultDelay = 55;      // milliseconds between phases
constexpr int32_t kSpriteDefaultLevel = 1000;    // drawing order
constexpr double kSpriteDefaultSteps = 8.0;      // movement steps per tile

// One block: this head, then phases * directions picture handles; the
// picture of phase f and direction d is at index f + phases * d. The head
// keeps the stricter of its own and a handle's alignment (handles are
// 4 bytes on wasm32, the double is 8), so the handles after it are aligned.
struct alignas(alignof(PictureValue) > alignof(double) ? alignof(PictureValue) : alignof(double))
    SpriteBody : SharedBody {
  int32_t phases;       // at least 1
  int32_t directions;   // at least 1
  int32_t rest_phases;  // shown while standing; never more than phases
  int32_t delay;        // milliseconds between phases
  int32_t level;        // higher levels are drawn in front
  double steps;         // movement steps per tile

  PictureValue* pictures() { return reinterpret_cast<PictureValue*>(this + 1); }
  const PictureValue* pictures() const {
    return reinterpret_cast<const PictureValue*>(this + 1);
  }
  int64_t picture_count() const { return int64_t{phases} * directions; }
};

static_assert(sizeof(SpriteBody) % alignof(PictureValue) == 0);

struct SpriteTraits {
  static SpriteBody* Empty();
  // Releases every picture, then frees the block.
  static void Destroy(SpriteBody* body);
  // Same parameters; every picture shared (a reference added).
  static SpriteBody* Clone(const SpriteBody& body);
};

class SpriteValue : public SharedHandle<SpriteBody, SpriteTraits> {
 public:
  using SharedHandle::SharedHandle;
  SpriteValue() = default;
  // A fresh body (counts below 1 count as 1) with the default parameters
  // (rest phases 1, delay 55, level 1000, steps 8.0) and empty pictures.
  SpriteValue(int32_t phases, int32_t directions);

  // A fresh body as above, count 0. The caller attaches it.
  static SpriteBody* NewBody(int32_t phases, int32_t directions);

  int32_t phases() const { return body_->phases; }
  int32_t directions() const { return body_->directions; }
  int32_t rest_phases() const { return body_->rest_phases; }
  int32_t delay() const { return body_->delay; }
  int32_t level() const { return body_->level; }
  double steps() const { return body_->steps; }
  int64_t picture_count() const { return body_->picture_count(); }

  // Index f + phases * d; callers keep f and d in range.
  const PictureValue& Picture(int32_t phase, int32_t direction) const {
    return body_->pictures()[phase + int64_t{body_->phases} * direction];
  }
  const PictureValue& PictureAt(int64_t index) const { return body_->pictures()[index]; }
  // Write access: callers make the sprite unique first.
  PictureValue& MutablePictureAt(int64_t index) { return body_->pictures()[index]; }
  SpriteBody& MutableBody() { return *body_; }

  // Releases the old body, then a fresh one as the constructor makes.
  void Recreate(int32_t phases, int32_t directions);
};

// One sprite variable of the SpriteStack: the handle and the variable's own
// run-time state, in this order. A copy of an entry (the stack's push copy)
// shares the body but starts with fresh state. There is no assignment:
// giving a variable another sprite value adjusts its phase and lists, which
// the movement code does on `value` itself.
struct SpriteEntry {
  SpriteValue value;           // the empty sprite for a fresh entry
  bool visible = false;
  bool moving = false;
  bool in_draw_list = false;
  bool in_standing_list = false;
  int32_t pixel_x = 0;         // current position x 32, rounded
  int32_t pixel_y = 0;
  int32_t phase_timer = 0;     // ticks until the next step or phase change
  int32_t steps_left = 0;      // negative after arrival
  int32_t phase = 0;
  int32_t direction = 0;       // 0 along +x, counter-clockwise
  double target_x = 0.0;       // tile units
  double target_y = 0.0;
  double current_x = 0.0;
  double current_y = 0.0;
  double step_x = 0.0;
  double step_y = 0.0;
  double angle = 0.0;          // direction x 2 pi / directions
  int32_t pending_phase = -1;  // phase to show next; -1 = none
  bool indicator_on = false;
  double indicator_value = -1.0;

  SpriteEntry() = default;
  explicit SpriteEntry(const SpriteValue& v) : value(v) {}
  SpriteEntry(const SpriteEntry& other) : value(other.value) {}
  SpriteEntry& operator=(const SpriteEntry&) = delete;

  // The picture at (phase + phases x direction), expanded. Out-of-range
  // fields give the empty picture rather than a read outside the body.
  const PictureValue& CurrentPicture() const;
};

}  // namespace kolvo
