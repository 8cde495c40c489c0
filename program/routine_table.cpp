// The routine table: every binding group of the element routine files,
// indexed once by (FuncCode, context) so that the compiler finds an
// element's routine in one step.
#include "program/routine_table.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "program/constant_routines.h"
#include "program/program_bindings.h"
#include "program/loader_bindings.h"
#include "program/routine_groups.h"
#include "controls/controls_bindings.h"
#include "display/display_bindings.h"
#include "display/main_window_bindings.h"
#include "display/sprite_bindings.h"
#include "functions/function_bindings.h"
#include "input/input_bindings.h"
#include "sound/sound_engine_bindings.h"
#include "sound/sound_value_bindings.h"
#include "sound/music_bindings.h"
#include "system/dialog_bindings.h"
#include "system/system_bindings.h"
#include "values/value_bindings.h"

namespace kolvo {
namespace {

// Above every FuncCode of the catalogue.
constexpr int kCodeLimit = 1024;

constexpr std::size_t kMaxGroups = 64;

struct GroupList {
  std::array<RoutineBindingGroup, kMaxGroups> groups{};
  std::size_t count = 0;

  void Add(RoutineBindingGroup group) {
    if (count < kMaxGroups) groups[count++] = group;
  }
  void Add(std::span<const RoutineBindingGroup> more) {
    for (RoutineBindingGroup group : more) Add(group);
  }
};

GroupList CollectGroups() {
  GroupList list;
  list.Add(CoreBindingGroups());
  list.Add(FunctionBindingGroups());
  list.Add(ValueBindingGroups());
  list.Add(SystemBindingGroups());
  list.Add(DisplayBindingGroups());
  list.Add(MainWindowBindingGroups());
  list.Add(SpriteBindingGroups());
  list.Add(ControlsBindingGroups());
  list.Add(KeyboardBindings);
  list.Add(MouseBindings);
  list.Add(SoundEngineBindings);
  list.Add(JoystickBindings);
  list.Add(MusicBindings);
  list.Add(DialogBindings);
  list.Add(LanguageSwitchBindings);
  list.Add(ConstantBindings);
  list.Add(SoundValueBindings);
  return list;
}

// Slots hold 1 + the binding's place in `bindings` (0: none), two bytes
// each, so that the whole index is a few pages that start zero and only the
// used ones are touched.
constexpr std::size_t kMaxBindings = 65535;

struct BindingIndex {
  uint16_t slots[kCodeLimit][kCodeTypeCount];
  const RoutineBinding* bindings[kMaxBindings];
  std::size_t count;
  bool built;

  void Build() {
    built = true;
    for (RoutineBindingGroup group : AllRoutineBindingGroups()) {
      for (const RoutineBinding& binding : group()) {
        const int context = static_cast<int>(binding.context);
        if (binding.code < 0 || binding.code >= kCodeLimit || context < 0 ||
            context >= kCodeTypeCount || count >= kMaxBindings) {
          continue;
        }
        uint16_t& slot = slots[binding.code][context];
        if (slot != 0) continue;
        bindings[count++] = &binding;
        slot = static_cast<uint16_t>(count);
      }
    }
  }
};

// Zero-initialised storage: no constructor runs and no page is written
// before the index is built.
BindingIndex binding_index;

}  // namespace

std::span<const RoutineBindingGroup> AllRoutineBindingGroups() {
  static const GroupList list = CollectGroups();
  return {list.groups.data(), list.count};
}

const RoutineBinding* FindRoutineBinding(int code, CodeType context) {
  if (!binding_index.built) binding_index.Build();
  const int c = static_cast<int>(context);
  if (code < 0 || code >= kCodeLimit || c < 0 || c >= kCodeTypeCount) return nullptr;
  const uint16_t slot = binding_index.slots[code][c];
  return slot == 0 ? nullptr : binding_index.bindings[slot - 1];
}

}  // namespace kolvo
