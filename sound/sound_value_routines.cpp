// The sound functions and the properties of a sound. Each function evaluates
// its sound into the result and changes it there; the conversions keep the
// bodies they were given and attach new ones.
#include <cstdint>

#include "base/code.h"
#include "sound/sound_value_bindings.h"
#include "values/sound_conversion.h"
#include "values/sound_value.h"

namespace kolvo {
namespace {

using namespace binding_contexts;
constexpr CodeType kW = CodeType::kSound;

void EmptySound(SoundValue& result) { result.ResetToEmpty(); }

// As a command the element only evaluates its operand.
void DiscardSound() {
  SoundValue sound;
  EvaluateSound(sound);
}

template <void (*kConvert)(SoundValue&)>
void ConvertedSound(SoundValue& result) {
  EvaluateSound(result);
  kConvert(result);
}

template <int32_t kRate>
void ResampleTo(SoundValue& sound) {
  ResampleSoundTo(sound, kRate);
}

// List head: p1 = operands - 1; each further operand is appended in turn.
void JoinedSounds(SoundValue& result) {
  int32_t rest = OwnItem().p1;
  EvaluateSound(result);
  while (rest-- > 0) {
    SoundValue next;
    EvaluateSound(next);
    AppendSound(result, next);
  }
}

void SingleSound(SoundValue& result) { EvaluateSound(result); }

// Parameters: the sound, then the factor.
void SpeedSound(SoundValue& result) {
  EvaluateSound(result);
  ChangeSoundSpeed(result, EvaluateNumber());
}

// Parameters: the frequency in hertz, then the duration in seconds.
void ToneSound(SoundValue& result) {
  const double frequency = EvaluateNumber();
  const double seconds = EvaluateNumber();
  MakeTone(result, frequency, seconds);
}

double BitsPerSample() {
  SoundValue sound;
  EvaluateSound(sound);
  return sound.bits_per_sample();
}

double SamplesPerSecond() {
  SoundValue sound;
  EvaluateSound(sound);
  return sound.samples_per_second();
}

double Duration() {
  SoundValue sound;
  EvaluateSound(sound);
  return SoundDuration(sound);
}

uint8_t IsStereo() {
  SoundValue sound;
  EvaluateSound(sound);
  return sound.channels() == 2 ? 1 : 0;
}

constexpr SoundRoutine kNone = nullptr;

constexpr RoutineBinding kBindings[] = {
    {479, kC, DiscardSound, kNone},
    {479, kW, EmptySound, kNone},
    {530, kN, BitsPerSample, kNone},
    {531, kN, SamplesPerSecond, kNone},
    {532, kL, IsStereo, kNone},
    {533, kN, Duration, kNone},
    {534, kW, ConvertedSound<ConvertSoundTo8Bits>, kNone},
    {535, kW, ConvertedSound<ConvertSoundTo16Bits>, kNone},
    {536, kW, ConvertedSound<ConvertSoundToStereo>, kNone},
    {537, kW, ConvertedSound<ConvertSoundToMono>, kNone},
    {538, kW, ConvertedSound<ResampleTo<11025>>, kNone},
    {539, kW, ConvertedSound<ResampleTo<22050>>, kNone},
    {540, kW, ConvertedSound<ResampleTo<44100>>, kNone},
    {541, kW, JoinedSounds, SingleSound},
    {542, kW, SpeedSound, kNone},
    {545, kW, ToneSound, kNone},
    {728, kW, ConvertedSound<ConvertSoundToPcm>, kNone},
};

}  // namespace

std::span<const RoutineBinding> SoundValueBindings() { return kBindings; }

}  // namespace kolvo
