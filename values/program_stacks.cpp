/*
 * Defines the one process-wide record of variable stacks, gives a newly pushed icon or map its
 * starting contents, and empties all ten stacks at teardown.
 */
#include "values/program_stacks.h"

#include <cstring>
#include <new>

namespace kolvo {

ProgramStacks Stacks;

void IconStackTraits::ConstructFresh(IconValue* element) {
  IconBody* body = IconValue::NewBody();
  std::memset(body->data, 0, kIconPixels);
  ::new (static_cast<void*>(element)) IconValue(body);
}

void MapStackTraits::ConstructFresh(MapValue* element, int32_t width, int32_t height) {
  ::new (static_cast<void*>(element)) MapValue(width, height);
  // The fill reads the global icon stack at the moment of the push, so icon 0 has to be in place
  // before a map is pushed.
  element->Clear(Stacks.icons.Get(0));
}

const SpriteEntry& SpriteStackTraits::Empty() {
  static const SpriteEntry empty;
  return empty;
}

void ClearProgramStacks() {
  // Containers first, so that the icons and pictures they share go last.
  Stacks.maps.Destroy();
  Stacks.sprites.Destroy();
  Stacks.icons.Destroy();
  Stacks.pictures.Destroy();
  Stacks.texts.Destroy();
  Stacks.sounds.Destroy();
  Stacks.musics.Destroy();
  Stacks.numbers.Destroy();
  Stacks.bools.Destroy();
  Stacks.lists.Destroy();
}

}  // namespace kolvo
