// The element routines of sound output: play with its named parameters
// (sound, volume, balance, speed, loops, restart), stop, playing, the
// position of the current sound, pause and the channel tag.
#include <cstdint>

#include "base/code.h"
#include "base/number_conversion.h"
#include "sound/sound_engine.h"
#include "sound/sound_engine_bindings.h"
#include "values/sound_value.h"

namespace kolvo {
namespace {

using namespace binding_contexts;

// Each Evaluate call takes the next operand from the element's code, so these statements must stay
// in this order. Written as arguments of one PlaySound call, they would run in an order that C++
// leaves open, and volume could end up as speed.
void PlayRoutine() {
  SoundValue sound;
  EvaluateSound(sound);
  const double volume = EvaluateNumber();
  const double balance = EvaluateNumber();
  const double speed = EvaluateNumber();
  const int32_t loops = NumberToInt(EvaluateNumber());
  const bool restart = EvaluateLogic() != 0;
  PlaySound(sound, volume, balance, speed, loops, restart);
}

void StopOneRoutine() {
  SoundValue sound;
  EvaluateSound(sound);
  StopSound(sound);
}

void StopAllRoutine() { StopAllSound(); }

uint8_t PlayingOneRoutine() {
  SoundValue sound;
  EvaluateSound(sound);
  return SoundPlaying(&sound) ? 1 : 0;
}

// Null switches SoundPlaying to its other question, so this form evaluates no operand.
uint8_t PlayingAnyRoutine() { return SoundPlaying(nullptr) ? 1 : 0; }

void SetPositionRoutine() { SetCurrentSoundPosition(EvaluateNumber()); }

double PositionRoutine() { return CurrentSoundPosition(); }

void PauseStateRoutine() { SetSoundPaused(EvaluateLogic() != 0); }

void PauseToggleRoutine() { SetSoundPaused(!SoundPaused()); }

uint8_t PausedRoutine() { return SoundPaused() ? 1 : 0; }

void SetTagRoutine() { SetChannelTag(NumberToInt(EvaluateNumber())); }

// The tag is held as an int16_t, so the number read back lies in -32768 .. 32767 whatever number
// was set.
double TagRoutine() { return SoundEngine.channel_tag; }

constexpr CommandRoutine kNoCommand = nullptr;
constexpr NumberRoutine kNoNumber = nullptr;
constexpr LogicRoutine kNoLogic = nullptr;

// An element number has one row per context it can stand in: 640 as a command sets the position,
// as a number it reads it. The routine's signature must fit the context: void for kC, double for
// kN, uint8_t for kL. Where the last column is filled, as for 300, it holds the form without an
// operand.
constexpr RoutineBinding kSoundEngineBindings[] = {
    {299, kC, PlayRoutine, kNoCommand},
    {300, kC, StopOneRoutine, StopAllRoutine},
    {383, kL, PlayingOneRoutine, PlayingAnyRoutine},
    {640, kC, SetPositionRoutine, kNoCommand},
    {640, kN, PositionRoutine, kNoNumber},
    {641, kC, PauseStateRoutine, PauseToggleRoutine},
    {641, kL, PausedRoutine, kNoLogic},
    {714, kC, SetTagRoutine, kNoCommand},
    {714, kN, TagRoutine, kNoNumber},
};

}  // namespace

std::span<const RoutineBinding> SoundEngineBindings() { return kSoundEngineBindings; }

}  // namespace kolvo
