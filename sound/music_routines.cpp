// The element routines of music and of the audio CD's state.
#include "base/code.h"
#include "base/number_conversion.h"
#include "sound/cd_audio.h"
#include "sound/music_bindings.h"
#include "sound/music_player.h"
#include "values/music_value.h"

namespace kolvo {
namespace {

using namespace binding_contexts;
constexpr Routine kNone{};

template <bool kLooping>
void PlayRoutine() {
  // The value can go when the routine returns: PlayMusic keeps a temporary file, not the value.
  MusicValue music;
  EvaluateMusic(music);
  PlayMusic(music, kLooping);
}

void StopRoutine() {
  CloseMusic();
  // CloseMusic keeps the paused state, so without this the next music would open but not start.
  MusicPlayer.paused = false;
}

void SetPausedRoutine() { SetMusicPaused(EvaluateLogic() != 0); }
void TogglePausedRoutine() { TogglePause(); }
void SetPositionRoutine() { SetMusicPosition(NumberToMilliseconds(EvaluateNumber())); }

// Seconds from the last position polled or set, so 1500 ms gives 1.5; the sequencer is not asked
// here.
double PositionRoutine() { return MusicPlayer.position * 0.001; }
// With no music open this is the longest length, 86400 seconds.
double LengthRoutine() { return MusicPlayer.length * 0.001; }
uint8_t PausedRoutine() { return MusicPlayer.paused ? 1 : 0; }
uint8_t OpenRoutine() { return MusicPlayer.open ? 1 : 0; }

template <int32_t CdAudioState::*kField>
double CdMilliseconds() {
  // The query must come first, since the field may be out of date until it has run.
  QueryCdAudio();
  return CdAudio.*kField * 0.001;
}
// For fields that are plain numbers, returned without the scaling to seconds.
template <int32_t CdAudioState::*kField>
double CdCount() {
  QueryCdAudio();
  return CdAudio.*kField;
}
template <bool CdAudioState::*kField>
uint8_t CdFlag() {
  QueryCdAudio();
  return CdAudio.*kField ? 1 : 0;
}
// The flag is turned round: 1 until information has been read.
uint8_t CdNoInformation() {
  QueryCdAudio();
  return CdAudio.information_read ? 0 : 1;
}

// A number may appear twice, told apart by its context: 413 sets the pause under kC and reads it
// under kL. The routines under kC return nothing, those under kL a uint8_t and those under kN a
// double, so a new row must match its context.
constexpr RoutineBinding kBindings[] = {
    {410, kC, Routine(PlayRoutine<false>), kNone},
    {411, kC, Routine(PlayRoutine<true>), kNone},
    {412, kC, Routine(StopRoutine), kNone},
    {413, kC, Routine(SetPausedRoutine), Routine(TogglePausedRoutine)},
    {413, kL, Routine(PausedRoutine), kNone},
    {414, kL, Routine(OpenRoutine), kNone},
    {415, kC, Routine(SetPositionRoutine), kNone},
    {415, kN, Routine(PositionRoutine), kNone},
    {416, kN, Routine(LengthRoutine), kNone},
    {429, kL, Routine(CdFlag<&CdAudioState::paused>), kNone},
    {430, kL, Routine(CdFlag<&CdAudioState::playing>), kNone},
    {431, kN, Routine(CdMilliseconds<&CdAudioState::total_length>), kNone},
    {432, kN, Routine(CdCount<&CdAudioState::tracks>), kNone},
    {433, kN, Routine(CdMilliseconds<&CdAudioState::position>), kNone},
    {434, kN, Routine(CdCount<&CdAudioState::current_track>), kNone},
    {435, kN, Routine(CdMilliseconds<&CdAudioState::track_length>), kNone},
    {436, kN, Routine(CdMilliseconds<&CdAudioState::track_position>), kNone},
    {529, kL, Routine(CdNoInformation), kNone},
};

}  // namespace

std::span<const RoutineBinding> MusicBindings() { return kBindings; }

}  // namespace kolvo
