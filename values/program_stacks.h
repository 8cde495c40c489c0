#pragma once
// The program's variable stacks, one per element type, as one process-wide
// record. Globals sit at the bottom (pushed by the loader, and by the
// compiler for the copies of text constants); the frames of the running
// calls sit above them. The record is constructed statically, empty, before
// the program is loaded; constructing it allocates nothing.
#include <cstdint>

#include "values/music_value.h"
#include "values/sound_value.h"
#include "values/icon_value.h"
#include "values/list_descriptor.h"
#include "values/map_value.h"
#include "values/picture_value.h"
#include "values/sprite_value.h"
#include "values/text_value.h"
#include "values/variable_stack.h"

namespace kolvo {

using TextStack = VariableStack<TextValue, HandleStackTraits<TextValue>>;
using PictureStack = VariableStack<PictureValue, HandleStackTraits<PictureValue>>;
using SoundStack = VariableStack<SoundValue, HandleStackTraits<SoundValue>>;
using MusicStack = VariableStack<MusicValue, HandleStackTraits<MusicValue>>;

// Push new makes an icon body of its own, all 1024 pixels colour 0.
struct IconStackTraits : HandleStackTraits<IconValue> {
  static void ConstructFresh(IconValue* element);
};
using IconStack = VariableStack<IconValue, IconStackTraits>;

// Push new takes the map's size (sides below 1 count as 1); every cell holds
// icon 0 of the program's IconStack with parameter 0.
struct MapStackTraits : HandleStackTraits<MapValue> {
  static void ConstructFresh(MapValue* element, int32_t width, int32_t height);
};
using MapStack = VariableStack<MapValue, MapStackTraits>;

// A fresh entry and a copy of an entry both start with fresh run-time state
// (SpriteEntry's copy shares only the body).
struct SpriteStackTraits {
  static constexpr int32_t kFirstCapacity = 1024;
  static const SpriteEntry& Empty();
};
using SpriteStack = VariableStack<SpriteEntry, SpriteStackTraits>;

struct ProgramStacks {
  NumberStack numbers;
  BoolStack bools;
  TextStack texts;
  IconStack icons;
  PictureStack pictures;
  MapStack maps;
  SpriteStack sprites;
  SoundStack sounds;
  MusicStack musics;
  ListDescriptorStack lists;
};

extern ProgramStacks Stacks;

// Deletes every element of every stack and gives the buffers back, leaving
// the record as it was before loading (tests load several programs).
void ClearProgramStacks();

}  // namespace kolvo
