#pragma once
// Threaded code: the compiler turns the program tree into one flat array of
// CodeItems; executing an element is calling its item's routine, which
// evaluates its operands by calling the routines of the items that follow,
// through the one global cursor ExecPointer. There is no interpreter loop and
// no value stack: numbers and logical values are returned, objects are
// assigned into a handle that the caller passes.
//
// Cursor discipline: to evaluate the element at ExecPointer, take the item,
// advance ExecPointer by one and call the routine. The routine reads its own
// parameters from ExecPointer[-1] before evaluating any operand, evaluates
// its operands in the order the compiler laid them out, and returns with
// ExecPointer at the first item after its whole code.
#include <cstdint>

namespace kolvo {

class TextValue;
class IconValue;
class PictureValue;
class MapValue;
class SpriteValue;
class SoundValue;
class MusicValue;

using CommandRoutine = void (*)();
using NumberRoutine = double (*)();
using LogicRoutine = uint8_t (*)();
using TextRoutine = void (*)(TextValue& result);
using IconRoutine = void (*)(IconValue& result);
using PictureRoutine = void (*)(PictureValue& result);
using MapRoutine = void (*)(MapValue& result);
using SpriteRoutine = void (*)(SpriteValue& result);
using SoundRoutine = void (*)(SoundValue& result);
using MusicRoutine = void (*)(MusicValue& result);

// One routine pointer of whichever kind the compile function emitted.
union Routine {
  CommandRoutine command;
  NumberRoutine number;
  LogicRoutine logic;
  TextRoutine text;
  IconRoutine icon;
  PictureRoutine picture;
  MapRoutine map;
  SpriteRoutine sprite;
  SoundRoutine sound;
  MusicRoutine music;

  constexpr Routine() : command(nullptr) {}
  constexpr Routine(CommandRoutine r) : command(r) {}
  constexpr Routine(NumberRoutine r) : number(r) {}
  constexpr Routine(LogicRoutine r) : logic(r) {}
  constexpr Routine(TextRoutine r) : text(r) {}
  constexpr Routine(IconRoutine r) : icon(r) {}
  constexpr Routine(PictureRoutine r) : picture(r) {}
  constexpr Routine(MapRoutine r) : map(r) {}
  constexpr Routine(SpriteRoutine r) : sprite(r) {}
  constexpr Routine(SoundRoutine r) : sound(r) {}
  constexpr Routine(MusicRoutine r) : music(r) {}
  // Any member: all are function pointers of the same size.
  const void* Address() const { return reinterpret_cast<const void*>(command); }
};

struct CodeItem {
  Routine routine;
  int32_t p1;  // for a number constant p1 and p2 hold the double (p1 = low half)
  int32_t p2;
  int32_t p3;  // skip distance in items from this item; 0 when none is needed
};

// The next item to execute.
extern CodeItem* ExecPointer;

// Unwinding bits; 0 while the program runs normally.
constexpr uint32_t kStopProgram = 1;   // quit: everything unwinds to the run step
constexpr uint32_t kStopFunction = 2;  // leave the current function
constexpr uint32_t kStopLoop = 4;      // leave the innermost loop
extern uint32_t StopFlags;

// The routine's own item, valid before it evaluates any operand.
inline CodeItem& OwnItem() { return ExecPointer[-1]; }

inline void EvaluateCommand() {
  CodeItem* item = ExecPointer++;
  item->routine.command();
}
inline double EvaluateNumber() {
  CodeItem* item = ExecPointer++;
  return item->routine.number();
}
inline uint8_t EvaluateLogic() {
  CodeItem* item = ExecPointer++;
  return item->routine.logic();
}
inline void EvaluateText(TextValue& result) {
  CodeItem* item = ExecPointer++;
  item->routine.text(result);
}
inline void EvaluateIcon(IconValue& result) {
  CodeItem* item = ExecPointer++;
  item->routine.icon(result);
}
inline void EvaluatePicture(PictureValue& result) {
  CodeItem* item = ExecPointer++;
  item->routine.picture(result);
}
inline void EvaluateMap(MapValue& result) {
  CodeItem* item = ExecPointer++;
  item->routine.map(result);
}
inline void EvaluateSprite(SpriteValue& result) {
  CodeItem* item = ExecPointer++;
  item->routine.sprite(result);
}
inline void EvaluateSound(SoundValue& result) {
  CodeItem* item = ExecPointer++;
  item->routine.sound(result);
}
inline void EvaluateMusic(MusicValue& result) {
  CodeItem* item = ExecPointer++;
  item->routine.music(result);
}

// Skips the element at ExecPointer without evaluating it; only valid where the
// compiler set that item's skip distance (block heads, list members, case values).
inline void SkipElement() { ExecPointer += ExecPointer->p3; }

}  // namespace kolvo
