#pragma once
// Sprites that walk by themselves. A program sets a target; each timer tick
// then moves the sprites of the moving list one step toward theirs, cycling
// the walking phases and facing the direction of travel, and animates the
// rest phases of the standing sprites. Everything here names a sprite by its
// index in the SpriteStack, because the stack may move its buffer.
//
// Phases 0 .. R-1 of a sprite value are its rest phases, R .. P-1 its walking
// phases (R rest phases of P). Direction 0 points along +x; directions follow
// counter-clockwise, D of them around the circle.
#include <cstdint>
#include <span>

#include "display/frame_buffer.h"
#include "values/icon_value.h"
#include "values/sprite_value.h"
#include "values/variable_stack.h"

namespace kolvo {

// The two predefined sprites of the SpriteStack.
constexpr int32_t kFirstSprite = 0;
constexpr int32_t kSecondSprite = 1;

// Milliseconds per tick for sprite delays.
constexpr int32_t kSpriteTickMilliseconds = 55;

// Ticks of one step or one phase of a sprite with this delay:
// (delay + 22) div 55. A delay of 32 ms or less gives 0: a step every tick.
int32_t PhaseTicks(int32_t delay);

// ---- the lists the ticks walk ---------------------------------------------------

// Sprites moving toward their target, in the order they started.
std::span<const int32_t> MovingList();
// Sprites with two or more rest phases that stand and animate.
std::span<const int32_t> StandingList();

// ---- property operations ---------------------------------------------------------

// Sets the target to (x, y) tile units and starts the walk there (or jumps,
// or arrives at once when the target is the current pixel).
void MoveTo(int32_t sprite, double x, double y);
// Quantises the angle (radians) to one of the sprite's directions.
void SetAngle(int32_t sprite, double angle);
void SetVisible(int32_t sprite, bool visible);
// Gives the variable another sprite value, keeping its phase meaningful.
void SetSpriteValue(int32_t sprite, const SpriteValue& value);
// The phase shown at the next change: rounded; -1 or beyond the phases none.
void SetPendingPhase(int32_t sprite, double phase);
// The indicator bar's value; above -1 the bar is shown.
void SetIndicatorValue(int32_t sprite, double value);
// Joins the standing list when the sprite has two or more rest phases.
void JoinStanding(int32_t sprite);

// The phase that will be shown next.
int32_t NextPhase(const SpriteEntry& sprite);
inline bool IsMoving(const SpriteEntry& sprite) { return sprite.steps_left > 0; }

// ---- the tick -------------------------------------------------------------------------

// One movement step of a sprite of the moving list.
void MovementStep(int32_t sprite);
// One animation step of a sprite of the standing list.
void StandingStep(int32_t sprite);
// Every moving sprite from the last to the first; every standing sprite likewise.
void MoveSprites();
void AnimateStandingSprites();

// Registers the two steps as tick services of the message loop. Showing a
// sprite or starting a walk does this too, so it is never missing.
void InstallSpriteMotion();

// The run's start: the first predefined sprite is shown.
void ShowFirstSprite();

// ---- the predefined sprites' commands ----------------------------------------------

struct MapCellPosition {
  int32_t column = 0;
  int32_t row = 0;
};

// The cell under the sprite: its target rounded.
MapCellPosition CellUnder(const SpriteEntry& sprite);
// The neighbour of the cell under the sprite in its direction, by sixteen
// sectors.
MapCellPosition CellInFront(const SpriteEntry& sprite);
// Inside the main map (MapStack entry 0).
bool InMainMap(MapCellPosition cell);

// Waits one tick at a time while the sprite walks and no stop flag is set.
void WaitForSprite(int32_t sprite);
// Waits, then walks to the cell in front when it lies in the main map;
// `wait_after` waits again for the arrival.
void StepForward(int32_t sprite, bool wait_after);
// Waits, then turns by `delta` radians.
void TurnBy(int32_t sprite, double delta);
// The icon of the cell in front or under the sprite; the empty icon outside
// the main map.
IconValue CellIcon(int32_t sprite, bool in_front);
// Stores the icon in that cell of the main map (after waiting for the
// sprite) and marks the tile; nothing for the empty icon, a cell outside
// the map or the same icon already there.
void SetCellIcon(int32_t sprite, bool in_front, const IconValue& icon);

// ---- scrolling and clipping ------------------------------------------------------------

// Moves every sprite of the SpriteStack by `delta` tile units (targets too)
// and marks every tile; 0 does nothing.
void ScrollSpritesX(double delta);
void ScrollSpritesY(double delta);
// One side of the sprite clip rectangle in tile units, and back.
void SetSpriteClip(ClipSide side, double units);
double SpriteClip(ClipSide side);

// Empties the moving and standing lists (tests, a new program).
void ResetSpriteMotion();

}  // namespace kolvo
