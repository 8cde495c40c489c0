/*
 * Runs the walking and animation of sprites. The property operations change a sprite's entry in
 * Stacks.sprites and enter its index in a moving or a standing list. On each timer tick,
 * MoveSprites and AnimateStandingSprites go through these lists and advance position and phase
 * when an entry's timer runs out. A sprite that arrives passes from the moving to the standing
 * list if it has two or more rest phases. Changes are reported to the display by marking the
 * sprite before its fields change and, after a move, adding it to the draw list. The commands at
 * the end wait for a walk by running ticks, then start the next one.
 */
#include "display/sprite_motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/code.h"
#include "display/frame_buffer.h"
#include "display/renderer.h"
#include "base/number_conversion.h"
#include "input/message_loop.h"
#include "values/map_value.h"
#include "values/program_stacks.h"

namespace kolvo {
namespace {

constexpr double kFullCircle = 2.0 * std::numbers::pi;

// Both lists hold indices, and each place that appends first checks for the sprite, because a
// duplicate would be stepped twice in a tick.
IntList moving_sprites;
IntList standing_sprites;
bool services_installed = false;

// The stack may move its buffer, so the pointer must be fetched again after anything that can run
// other code, such as a wait. Callers test it for null.
SpriteEntry* Entry(int32_t sprite) { return Stacks.sprites.At(sprite); }

// The counts of a sprite value, kept within their documented ranges so that
// no arithmetic below divides by zero or picks a picture outside the body.
struct Counts {
  // At least 1.
  int32_t phases;
  // From 1 to phases; equal to phases when the value has no walking phases.
  int32_t rest;
  // At least 1, so that the full circle can be divided by it.
  int32_t directions;
};
Counts CountsOf(const SpriteValue& value) {
  Counts counts;
  counts.phases = std::max(1, value.phases());
  counts.rest = std::clamp(value.rest_phases(), 1, counts.phases);
  counts.directions = std::max(1, value.directions());
  return counts;
}

bool Contains(const IntList& list, int32_t sprite) {
  for (int32_t k = 0; k < list.length(); ++k) {
    if (list.Get(k) == sprite) return true;
  }
  return false;
}

void Remove(IntList& list, int32_t sprite) {
  // Backwards, so that a deletion does not shift entries still to be checked.
  for (int32_t k = list.length() - 1; k >= 0; --k) {
    if (list.Get(k) == sprite) list.DeleteAt(k);
  }
}

void EnsureServices() {
  if (!services_installed) InstallSpriteMotion();
}

void JoinMoving(int32_t sprite) {
  EnsureServices();
  if (!Contains(moving_sprites, sprite)) moving_sprites.PushValue(sprite);
}

// Clears the flag together with the entry; if it stayed set, JoinStanding would return early and
// the sprite would not animate again.
void LeaveStanding(int32_t sprite, SpriteEntry& entry) {
  entry.in_standing_list = false;
  Remove(standing_sprites, sprite);
}

// v reduced into 0 .. n - 1.
int32_t Reduce(int64_t v, int32_t n) {
  // In C++ the remainder takes the sign of v: -2 % 8 is -2, which the next line turns into 6.
  int64_t r = v % n;
  if (r < 0) r += n;
  return static_cast<int32_t>(r);
}

// The check uses the present value's phase count, so a number that is out of range, like -1,
// counts as no pending phase.
bool ValidPending(const SpriteEntry& entry, const Counts& counts) {
  return entry.pending_phase >= 0 && entry.pending_phase < counts.phases;
}

// Takes the exact target instead of the sum of the steps, so rounding errors of a long walk do not
// remain.
void PlaceAtTarget(SpriteEntry& entry) {
  entry.current_x = entry.target_x;
  entry.current_y = entry.target_y;
  entry.pixel_x = NumberToPixels(entry.target_x);
  entry.pixel_y = NumberToPixels(entry.target_y);
}

// S x distance rounded; beyond the 32-bit range the walk is as long as it
// can be, and a negative or undefined count is no walk.
int32_t StepCount(double steps_per_tile, double dx, double dy) {
  const double steps = steps_per_tile * std::sqrt(dx * dx + dy * dy);
  // Written as a negation so that NaN, which fails every comparison, also gives 0.
  if (!(steps > 0.0)) return 0;
  if (steps >= 2147483647.0) return INT32_MAX;
  return NumberToInt(steps);
}

}  // namespace

int32_t PhaseTicks(int32_t delay) {
  // Widened so that adding 22 cannot overflow. A delay of 100 gives 122 / 55 = 2 ticks, 33 gives
  // 1. The steps act when the timer is below 2, so 0 and 1 both mean every tick.
  return static_cast<int32_t>((int64_t{delay} + 22) / kSpriteTickMilliseconds);
}

// The span points into the list's own storage; use it before the list changes.
std::span<const int32_t> MovingList() {
  return {moving_sprites.data(), static_cast<size_t>(moving_sprites.length())};
}

std::span<const int32_t> StandingList() {
  return {standing_sprites.data(), static_cast<size_t>(standing_sprites.length())};
}

// ---- property operations -------------------------------------------------------------

void JoinStanding(int32_t sprite) {
  SpriteEntry* entry = Entry(sprite);
  if (entry == nullptr || entry->in_standing_list) return;
  // An arrival appends without the flag; the sprite is in the list all the
  // same and must not be animated twice per tick.
  if (Contains(standing_sprites, sprite)) return;
  if (CountsOf(entry->value).rest < 2) return;
  EnsureServices();
  entry->in_standing_list = true;
  standing_sprites.PushValue(sprite);
  if (entry->phase_timer <= 0) entry->phase_timer = PhaseTicks(entry->value.delay());
}

void MoveTo(int32_t sprite, double x, double y) {
  SpriteEntry* entry = Entry(sprite);
  if (entry == nullptr) return;
  entry->target_x = x;
  entry->target_y = y;
  const int32_t tx = NumberToPixels(x);
  const int32_t ty = NumberToPixels(y);
  // A hidden sprite does not walk: it takes the new position at once, with no list entry and
  // nothing to redraw.
  if (!entry->visible) {
    entry->current_x = x;
    entry->current_y = y;
    entry->pixel_x = tx;
    entry->pixel_y = ty;
    return;
  }
  const Counts counts = CountsOf(entry->value);
  // Compared in pixels, not tile units, so a target too near to shift the picture ends the walk at
  // once instead of starting one.
  if (tx == entry->pixel_x && ty == entry->pixel_y) {
    MarkSprite(*entry);
    entry->current_x = x;
    entry->current_y = y;
    if (entry->moving) {
      entry->steps_left = -1;
      entry->moving = false;
      Remove(moving_sprites, sprite);
    }
    // With a single rest phase the sprite does not join the standing list, so nothing later would
    // bring it back from a walking phase.
    if (counts.rest == 1) entry->phase = 0;
    AddToDrawList(sprite);
    JoinStanding(sprite);
    return;
  }

  LeaveStanding(sprite, *entry);
  const double dx = x - entry->current_x;
  const double dy = y - entry->current_y;
  const double sector = kFullCircle / counts.directions;
  // With 8 directions a sector is 45 degrees. A target straight along -y gives -90 / 45 = -2,
  // reduced to 6.
  entry->direction = Reduce(NumberToInt(std::atan2(dy, dx) / sector), counts.directions);
  entry->angle = entry->direction * sector;
  // A timer of 1 makes the next tick take the first step. A sprite already walking keeps its timer
  // and list place, so a new target changes its course without disturbing its pace.
  if (!entry->moving) {
    entry->moving = true;
    entry->phase_timer = 1;
    JoinMoving(sprite);
  }
  // The first step then shows the first walking phase.
  if (entry->phase < counts.rest && counts.rest < counts.phases) entry->phase = counts.rest - 1;
  const double steps_per_tile = entry->value.steps();
  entry->steps_left = StepCount(steps_per_tile, dx, dy);
  if (entry->steps_left == 0) {
    // A step rate of exactly 0 means a jump. Any other rate that comes out as no steps, such as a
    // very short way, gets one step below, which also keeps the division from dividing by zero.
    if (steps_per_tile == 0.0) {
      MarkSprite(*entry);
      entry->current_x = x;
      entry->current_y = y;
      entry->steps_left = -1;
      entry->pixel_x = tx;
      entry->pixel_y = ty;
      entry->moving = false;
      Remove(moving_sprites, sprite);
      AddToDrawList(sprite);
      JoinStanding(sprite);
      return;
    }
    entry->steps_left = 1;
  }
  // At 2 steps per tile a way of 3 tiles along x takes 6 steps of 0.5.
  entry->step_x = dx / entry->steps_left;
  entry->step_y = dy / entry->steps_left;
}

// A turn that stays within the present direction is dropped, not saved up: with 4 directions, 30
// degrees from direction 0 is 0.33 sectors, which rounds to 0 and leaves the stored angle as it
// was.
void SetAngle(int32_t sprite, double angle) {
  SpriteEntry* entry = Entry(sprite);
  if (entry == nullptr) return;
  const int32_t directions = CountsOf(entry->value).directions;
  const double sector = kFullCircle / directions;
  const int32_t d = Reduce(NumberToInt(angle / sector), directions);
  if (d == entry->direction) return;
  entry->direction = d;
  entry->angle = sector * d;
  MarkSprite(*entry);
}

void SetVisible(int32_t sprite, bool visible) {
  SpriteEntry* entry = Entry(sprite);
  if (entry == nullptr || entry->visible == visible) return;
  if (visible) {
    entry->visible = true;
    AddToVisibleList(sprite);
    JoinStanding(sprite);
    MarkSprite(*entry);
    return;
  }
  // Marked first, while the entry still has its old position and counts as visible.
  MarkSprite(*entry);
  entry->visible = false;
  RemoveFromVisibleList(sprite);
  LeaveStanding(sprite, *entry);
  // Hiding cuts a walk short: the sprite is put at its target, as if it had arrived.
  if (entry->moving) {
    PlaceAtTarget(*entry);
    entry->steps_left = -1;
    entry->moving = false;
    Remove(moving_sprites, sprite);
  }
  const int32_t rest = CountsOf(entry->value).rest;
  // Folds a walking phase into the rest phases: with 2 rest phases, phase 5 becomes 1.
  if (entry->phase >= rest) entry->phase %= rest;
}

void SetSpriteValue(int32_t sprite, const SpriteValue& value) {
  SpriteEntry* entry = Entry(sprite);
  if (entry == nullptr || entry->value.SameBody(value)) return;
  const Counts old_counts = CountsOf(entry->value);
  const Counts new_counts = CountsOf(value);
  if (entry->visible) {
    if (old_counts.rest > 1 && new_counts.rest == 1) LeaveStanding(sprite, *entry);
    MarkSprite(*entry);
  }
  // A walking phase keeps its distance from the first walking phase. Going from 2 to 3 rest
  // phases, phase 4 becomes 5; if the new value has only 5 phases, it restarts at 3.
  if (entry->phase >= old_counts.rest) {
    entry->phase += new_counts.rest - old_counts.rest;
    if (entry->phase >= new_counts.phases) entry->phase = new_counts.rest;
  } else if (entry->phase >= new_counts.rest) {
    entry->phase = 0;
  }
  entry->value = value;
  // Catches a new value without walking phases, where the restart above yields a phase one past
  // the last.
  if (entry->phase >= new_counts.phases || entry->phase < 0) entry->phase = 0;
  // Must follow the assignment, since SetAngle reads the direction count from the entry's value.
  SetAngle(sprite, entry->angle);
  if (entry->visible) JoinStanding(sprite);
}

void SetPendingPhase(int32_t sprite, double phase) {
  SpriteEntry* entry = Entry(sprite);
  if (entry == nullptr) return;
  // Stored unchecked; ValidPending decides when the next phase is chosen. The step that uses it
  // resets it to -1, so it is shown in place of one regular phase.
  entry->pending_phase = NumberToInt(phase);
  MarkSprite(*entry);
}

void SetIndicatorValue(int32_t sprite, double value) {
  SpriteEntry* entry = Entry(sprite);
  if (entry == nullptr || entry->indicator_value == value) return;
  entry->indicator_value = value;
  entry->indicator_on = value > -1.0;
  MarkSprite(*entry);
}

// Predicts, without changing the entry, what MovementStep or StandingStep will choose; a change to
// the phase rules there must be made here too.
int32_t NextPhase(const SpriteEntry& entry) {
  const Counts counts = CountsOf(entry.value);
  if (ValidPending(entry, counts)) return entry.pending_phase;
  const int32_t phase = entry.phase;
  if (!entry.moving) return counts.rest > 1 ? (phase + 1) % counts.rest : phase;
  // No steps left means the next movement pass is the arrival. With 2 rest phases, walking phase 4
  // gives 4 - 2 + 1 = 3, reduced to 1.
  if (entry.steps_left <= 0) {
    return Reduce(phase < counts.rest ? int64_t{phase} + 1 : int64_t{phase} - counts.rest + 1,
                  counts.rest);
  }
  if (phase + 1 < counts.phases) return phase + 1;
  // After the last phase the walk returns to the first walking phase, or to 0 when there are none.
  return counts.rest < counts.phases ? counts.rest : 0;
}

// ---- the tick ---------------------------------------------------------------------------

void MovementStep(int32_t sprite) {
  SpriteEntry* entry = Entry(sprite);
  if (entry == nullptr) return;
  const int32_t before = entry->phase_timer--;
  // A timer of 2 only counts down on this tick and acts on the next, giving one step every 2
  // ticks.
  if (before >= 2) return;
  MarkSprite(*entry);
  const Counts counts = CountsOf(entry->value);
  --entry->steps_left;
  // The last step leaves the count at 0; the arrival is a separate pass after it. A walk of 6
  // steps thus takes 7 passes.
  if (entry->steps_left < 0) {
    PlaceAtTarget(*entry);
    if (ValidPending(*entry, counts)) {
      entry->phase = entry->pending_phase;
      entry->pending_phase = -1;
    } else {
      if (entry->phase >= counts.rest) entry->phase -= counts.rest;
      entry->phase = Reduce(int64_t{entry->phase} + 1, counts.rest);
    }
    // Its flag stays off: the standing step's first pass only starts the timer.
    if (counts.rest > 1 && !Contains(standing_sprites, sprite)) {
      standing_sprites.PushValue(sprite);
    }
    Remove(moving_sprites, sprite);
    entry->moving = false;
  } else {
    entry->current_x += entry->step_x;
    entry->current_y += entry->step_y;
    // Pixels are derived from the unrounded position each time, so fractions of a pixel are not
    // lost from step to step.
    entry->pixel_x = NumberToPixels(entry->current_x);
    entry->pixel_y = NumberToPixels(entry->current_y);
    entry->phase_timer = PhaseTicks(entry->value.delay());
    if (ValidPending(*entry, counts)) {
      entry->phase = entry->pending_phase;
      entry->pending_phase = -1;
    } else {
      ++entry->phase;
      if (entry->phase >= counts.phases) {
        entry->phase = counts.rest < counts.phases ? counts.rest : 0;
      }
    }
  }
  // Comes after the move because the draw list records y when the sprite is added and sorts by it.
  AddToDrawList(sprite);
}

void StandingStep(int32_t sprite) {
  SpriteEntry* entry = Entry(sprite);
  if (entry == nullptr) return;
  // An arrival leaves the flag off, so this pass starts a full delay and the arrival's phase stays
  // on view for that long.
  if (!entry->in_standing_list) {
    entry->in_standing_list = true;
    entry->phase_timer = PhaseTicks(entry->value.delay());
    return;
  }
  const int32_t before = entry->phase_timer--;
  if (before >= 2) return;
  MarkSprite(*entry);
  const Counts counts = CountsOf(entry->value);
  if (ValidPending(*entry, counts)) {
    entry->phase = entry->pending_phase;
    entry->pending_phase = -1;
  } else {
    // Reducing by the rest count also brings a leftover walking phase back among the rest phases.
    entry->phase = Reduce(int64_t{entry->phase} + 1, counts.rest);
  }
  entry->phase_timer = PhaseTicks(entry->value.delay());
}

void MoveSprites() {
  // Last to first, so that an arrival, which leaves the list, only moves
  // entries that have had their step.
  for (int32_t k = moving_sprites.length() - 1; k >= 0; --k) {
    // A step can remove entries from the list, so the index is checked against the present length.
    if (k >= moving_sprites.length()) continue;
    const int32_t sprite = moving_sprites.Get(k);
    const SpriteEntry* entry = Entry(sprite);
    // A local sprite whose frame has gone leaves no walker behind.
    if (entry == nullptr || !entry->moving) {
      moving_sprites.DeleteAt(k);
      continue;
    }
    MovementStep(sprite);
  }
}

void AnimateStandingSprites() {
  for (int32_t k = standing_sprites.length() - 1; k >= 0; --k) {
    if (k >= standing_sprites.length()) continue;
    const int32_t sprite = standing_sprites.Get(k);
    const SpriteEntry* entry = Entry(sprite);
    // Starting a walk or hiding a sprite takes it out of this list elsewhere; an entry that is
    // still here in such a state, or whose sprite is gone, is dropped now.
    if (entry == nullptr || !entry->visible || entry->moving) {
      standing_sprites.DeleteAt(k);
      continue;
    }
    StandingStep(sprite);
  }
}

void InstallSpriteMotion() {
  RegisterTickService(TickStage::kSpriteMovement, MoveSprites);
  RegisterTickService(TickStage::kSpriteAnimation, AnimateStandingSprites);
  services_installed = true;
}

void ShowFirstSprite() {
  InstallSpriteMotion();
  SetVisible(kFirstSprite, true);
}

// ---- the predefined sprites' commands ---------------------------------------------------

MapCellPosition CellUnder(const SpriteEntry& entry) {
  // Uses the target, not the current position, so a walking sprite already counts as being in the
  // cell it is heading for.
  return {NumberToInt(entry.target_x), NumberToInt(entry.target_y)};
}

MapCellPosition CellInFront(const SpriteEntry& entry) {
  MapCellPosition cell = CellUnder(entry);
  const int32_t directions = CountsOf(entry.value).directions;
  const int32_t direction = Reduce(entry.direction, directions);
  // Scales any direction count to sixteen sectors: direction 3 of 8 gives 3 * 16 / 8 = 6, left and
  // up; direction 1 of 4 gives 4, straight up.
  const int32_t sector = static_cast<int32_t>(int64_t{direction} * 16 / directions);
  // Sixteen sectors counter-clockwise from +x: right, right and up, up, ...
  static constexpr int8_t kColumn[16] = {1, 1, 1, 1, 0, -1, -1, -1, -1, -1, -1, -1, 0, 1, 1, 1};
  static constexpr int8_t kRow[16] = {0, 1, 1, 1, 1, 1, 1, 1, 0, -1, -1, -1, -1, -1, -1, -1};
  // Cells far outside any map stay outside rather than wrapping around.
  cell.column = static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{cell.column} + kColumn[sector], INT32_MIN, INT32_MAX));
  cell.row = static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{cell.row} + kRow[sector], INT32_MIN, INT32_MAX));
  return cell;
}

bool InMainMap(MapCellPosition cell) { return Stacks.maps.Get(0).Contains(cell.column, cell.row); }

void WaitForSprite(int32_t sprite) {
  for (;;) {
    // Fetched anew each round, since the stack may change during a tick. The wait ends when the
    // last step is taken, before the arrival pass, so a following MoveTo continues the walk
    // without a rest phase between.
    const SpriteEntry* entry = Entry(sprite);
    if (entry == nullptr || entry->steps_left <= 0 || StopFlags != 0) return;
    WaitTicks(1);
  }
}

void StepForward(int32_t sprite, bool wait_after) {
  WaitForSprite(sprite);
  const SpriteEntry* entry = Entry(sprite);
  if (entry == nullptr) return;
  const MapCellPosition cell = CellInFront(*entry);
  // When the cell lies outside the map the sprite stays where it is.
  if (InMainMap(cell)) MoveTo(sprite, cell.column, cell.row);
  if (wait_after) WaitForSprite(sprite);
}

void TurnBy(int32_t sprite, double delta) {
  WaitForSprite(sprite);
  const SpriteEntry* entry = Entry(sprite);
  if (entry != nullptr) SetAngle(sprite, entry->angle + delta);
}

namespace {
// The result says whether the cell may be read from the main map; on false, callers must not use
// it.
bool SpriteCell(int32_t sprite, bool in_front, MapCellPosition* cell) {
  const SpriteEntry* entry = Entry(sprite);
  if (entry == nullptr) return false;
  *cell = in_front ? CellInFront(*entry) : CellUnder(*entry);
  return InMainMap(*cell);
}
}  // namespace

IconValue CellIcon(int32_t sprite, bool in_front) {
  MapCellPosition cell;
  if (!SpriteCell(sprite, in_front, &cell)) return IconValue();
  return Stacks.maps.Get(0).Cell(cell.column, cell.row).icon;
}

void SetCellIcon(int32_t sprite, bool in_front, const IconValue& icon) {
  if (icon.IsEmpty()) return;
  MapCellPosition cell;
  if (!SpriteCell(sprite, in_front, &cell)) return;
  // Checked before the wait, so storing an icon that is already there costs no time.
  if (Stacks.maps.Get(0).Cell(cell.column, cell.row).icon.SameBody(icon)) return;
  // The cell was fixed before this wait, so the icon goes where the sprite was heading when the
  // command began.
  WaitForSprite(sprite);
  MapValue* scene = Stacks.maps.At(0);
  // The wait ran the message loop only; the scene is as it was.
  if (scene == nullptr || !scene->Contains(cell.column, cell.row)) return;
  scene->MakeUnique();
  scene->MutableCell(cell.column, cell.row).icon = icon;
  // One pixel of the cell, passed as both corners, is enough to name its tile. The 64-bit product
  // cannot overflow for any 32-bit cell.
  const int64_t x = int64_t{cell.column} * kTileSide;
  const int64_t y = int64_t{cell.row} * kTileSide;
  MarkTiles(x, y, x, y);
}

// ---- scrolling and clipping ----------------------------------------------------------------

void ScrollSpritesX(double delta) {
  if (delta == 0.0) return;
  for (int32_t k = 0; k < Stacks.sprites.length(); ++k) {
    SpriteEntry& entry = *Stacks.sprites.At(k);
    entry.target_x += delta;
    entry.current_x += delta;
    entry.pixel_x = NumberToPixels(entry.current_x);
  }
  MarkAll();
}

void ScrollSpritesY(double delta) {
  if (delta == 0.0) return;
  for (int32_t k = 0; k < Stacks.sprites.length(); ++k) {
    SpriteEntry& entry = *Stacks.sprites.At(k);
    entry.target_y += delta;
    entry.current_y += delta;
    entry.pixel_y = NumberToPixels(entry.current_y);
  }
  MarkAll();
}

void SetSpriteClip(ClipSide side, double units) {
  // Limited before rounding, so that a huge value is the limit of its sign.
  const double pixels = std::clamp(units * kPixelsPerUnit, -double{kClipLimit}, double{kClipLimit});
  // NaN passes through the clamp unchanged and is turned into 0 here.
  SetSpriteClipSide(side, std::isnan(pixels) ? 0 : NumberToInt(pixels));
}

// Sides are set in whole pixels, so the result can differ from the units given to SetSpriteClip.
double SpriteClip(ClipSide side) { return SpriteClipSide(side) / kPixelsPerUnit; }

// The tick services stay registered; they find empty lists until a sprite joins again.
void ResetSpriteMotion() {
  moving_sprites.Destroy();
  standing_sprites.Destroy();
}

}  // namespace kolvo
