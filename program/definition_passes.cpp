// The definition passes: every definition of GLOBAL and LOCAL gets its place
// in the variable stacks before any code is compiled.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "program/compiler.h"
#include "program/compiler_internal.h"
#include "base/memory_manager.h"
#include "base/number_conversion.h"
#include "values/list_descriptor.h"
#include "values/program_stacks.h"
#include "values/variable_stack.h"

namespace kolvo {

using namespace compiler_detail;

namespace {

// Four passes over the pre-order records fill an ItemInfo array beside each tree and extend the
// shared program stacks. Tree information comes first, since the later passes walk subtrees by
// their size. The list pass then gives each list group a descriptor and, in GLOBAL, its elements.
// LOCAL definitions next get their distance from the top of a frame, which depends on the list
// sizes just stored. Sprite propagation runs last in both trees because it copies the positions
// that the earlier passes settled.
constexpr int kListGroupCode = 56;
constexpr int kListSizeCode = 255;
constexpr int kListIndexCode = 256;
constexpr int kListStepCode = 257;
constexpr int kSpriteDefinitionCode = 49;
constexpr int32_t kLargestList = 1048576;

// Replaces the section's info array, so pointers into the old one die here. Null records or a
// negative count give an empty section.
void AttachSection(TreeSection& section, const uint8_t* records, int32_t count) {
  memory::Free(section.info);
  section.records = records;
  section.count = records != nullptr ? std::max(count, 0) : 0;
  section.info = static_cast<ItemInfo*>(
      memory::Allocate(static_cast<int64_t>(section.count) * static_cast<int64_t>(sizeof(ItemInfo))));
  for (int32_t j = 0; j < section.count; ++j) new (&section.info[j]) ItemInfo();
}

// Parents and subtree sizes from the pre-order records and their flags.
void TreeInformation(TreeSection& section) {
  // Holds the indexes of ancestors whose subtrees have not ended yet, innermost last; its top is
  // the parent of the next record.
  IntList open;
  for (int32_t j = 0; j < section.count; ++j) {
    const ProgramItem item = section.Item(j);
    ItemInfo& info = section.info[j];
    info = ItemInfo();
    info.parent = open.length() > 0 ? open.Get(open.length() - 1) : -1;
    info.value_index = item.data_index;
    if ((item.flags & kItemHasChildren) != 0) {
      open.PushValue(j);
      continue;
    }
    uint32_t last_flags = item.flags;
    // A childless item without a next sibling ends its parent's subtree, and that of each further
    // ancestor until one has a next sibling. With root 0, child 1 and a last grandchild 2, item 1
    // gets size 2 and item 0 gets size 3.
    while ((last_flags & kItemHasNextSibling) == 0 && open.length() > 0) {
      const int32_t o = open.Get(open.length() - 1);
      open.Delete(1);
      section.info[o].subtree_size = j - o + 1;
      last_flags = section.Item(o).flags;
    }
  }
  // The record count bounds the forest: whatever is still open ends with it.
  while (open.length() > 0) {
    const int32_t o = open.Get(open.length() - 1);
    open.Delete(1);
    section.info[o].subtree_size = section.count - o;
  }
}

int32_t PushCopies(CodeType type, int32_t position, int32_t n) {
  switch (type) {
    case CodeType::kNumber: return Stacks.numbers.PushCopies(position, n);
    case CodeType::kLogic: return Stacks.bools.PushCopies(position, n);
    case CodeType::kText: return Stacks.texts.PushCopies(position, n);
    case CodeType::kIcon: return Stacks.icons.PushCopies(position, n);
    case CodeType::kPicture: return Stacks.pictures.PushCopies(position, n);
    case CodeType::kMap: return Stacks.maps.PushCopies(position, n);
    case CodeType::kSprite: return Stacks.sprites.PushCopies(position, n);
    case CodeType::kSound: return Stacks.sounds.PushCopies(position, n);
    case CodeType::kMusic: return Stacks.musics.PushCopies(position, n);
    case CodeType::kCommand: break;
  }
  // A command has no value stack, so the position comes back unchanged.
  return position;
}

// The result is within 1 to 1048576: 2.5 gives 3, while NaN fails the negated comparison and gives
// 1. Clamping precedes the cast, which would be undefined for a huge double.
int32_t ListSize(double value) {
  if (!(value >= 1.0)) value = 1.0;
  value = std::min(value, 2147483647.0);
  const int64_t rounded = static_cast<int64_t>(value + 0.5);
  return static_cast<int32_t>(std::min<int64_t>(rounded, kLargestList));
}

// Half away from zero; outside the 32-bit range, or not a number, the
// integer-indefinite value.
int32_t RoundHalfAway(double x) {
  const double r = std::round(x);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
  return static_cast<int32_t>(r);
}

// Wraps the index into 0 to size - 1; size must be at least 1. With size 5, 7 gives 2 and -1 gives
// 4.
int32_t FirstIndex(double value, int32_t size) {
  int64_t index = int64_t{RoundHalfAway(value)} % size;
  if (index < 0) index += size;
  return static_cast<int32_t>(index);
}

void ListPass(TreeSection& section, bool global) {
  for (int32_t j = 0; j < section.count; ++j) {
    const ProgramItem group = section.Item(j);
    // A group already holding a descriptor lies inside an earlier group and shares that one.
    if (group.func_code != kListGroupCode || (group.flags & kItemSwitchedOffMask) != 0 ||
        section.info[j].list_index != -1) {
      continue;
    }
    const int32_t g = Stacks.lists.PushValue(ListDescriptor{});
    const int32_t end = SubtreeEnd(section, j);
    int32_t size = 1;
    // The size is settled before the members are visited, since a definition may precede the size
    // element; the first size element in tree order wins.
    for (int32_t k = j; k < end; ++k) {
      if (section.Item(k).func_code == kListSizeCode) {
        size = ListSize(NumberConstantValue(section, k));
        break;
      }
    }
    Stacks.lists.At(g)->size = size;

    for (int32_t k = j; k < end; ++k) {
      ItemInfo& info = section.info[k];
      info.list_index = g;
      const int code = section.Item(k).func_code;
      // From here value_index is the position returned for the copies; with size 1 the definition
      // keeps its own entry.
      if (const std::optional<CodeType> type = DefinitionType(code)) {
        // Global lists own their elements; local ones are made at each call.
        if (global && size >= 2) info.value_index = PushCopies(*type, info.value_index, size);
      } else if (code == kListIndexCode) {
        Stacks.lists.At(g)->index = FirstIndex(Stacks.numbers.Get(info.value_index), size);
      } else if (code == kListStepCode) {
        Stacks.lists.At(g)->step = NumberToInt(Stacks.numbers.Get(info.value_index));
      }
    }
  }
}

int32_t ElementCount(const ItemInfo& info) {
  return info.list_index >= 0 ? std::max(Stacks.lists.Get(info.list_index).size, 1) : 1;
}

// Frame offsets from the top: a call pushes the definitions in tree order,
// so the last definition of a type is nearest the top.
void LocalOffsets(TreeSection& section) {
  for (int32_t root = 0; root < section.count; root = SubtreeEnd(section, root)) {
    const int32_t end = SubtreeEnd(section, root);
    int64_t sums[kCodeTypeCount] = {};
    int32_t groups = 0;
    // Walking backwards, each type's sum counts the entries from the definition to the frame top.
    // For numbers A, a list B of 3, then C, the offsets are C 1, B 4, A 5.
    for (int32_t k = end - 1; k >= root; --k) {
      ItemInfo& info = section.info[k];
      const int code = section.Item(k).func_code;
      if (code == kListGroupCode) {
        info.list_offset = ++groups;
      } else if (const std::optional<CodeType> type = DefinitionType(code)) {
        // A definition without a stack position takes no room in the frame and keeps offset -1.
        if (info.value_index < 0) continue;
        int64_t& sum = sums[static_cast<int>(*type)];
        sum = std::min<int64_t>(sum + ElementCount(info), INT32_MAX);
        info.local_offset = static_cast<int32_t>(sum);
      }
    }
    // Going forwards, an outer group overwrites the number of a nested one before that is reached,
    // so the whole subtree ends with the outermost group's number.
    for (int32_t k = root; k < end; ++k) {
      if (section.Item(k).func_code != kListGroupCode) continue;
      const int32_t offset = section.info[k].list_offset;
      for (int32_t m = k + 1; m < SubtreeEnd(section, k); ++m) section.info[m].list_offset = offset;
    }
  }
}

// The parts of a sprite definition (its property elements) address the
// sprite itself.
void SpritePropagation(TreeSection& section) {
  for (int32_t j = 0; j < section.count; ++j) {
    if (section.Item(j).func_code != kSpriteDefinitionCode) continue;
    const ItemInfo& sprite = section.info[j];
    for (int32_t m = j + 1; m < SubtreeEnd(section, j); ++m) {
      ItemInfo& info = section.info[m];
      info.value_index = sprite.value_index;
      info.list_index = sprite.list_index;
      info.local_offset = sprite.local_offset;
      info.list_offset = sprite.list_offset;
    }
  }
}

}  // namespace

GlobalTextListRange RunDefinitionPasses(const ProgramTrees& trees) {
  AttachSection(Compiler.global, trees.global, trees.global_count);
  AttachSection(Compiler.local, trees.local, trees.local_count);
  AttachSection(Compiler.program, trees.program, trees.program_count);

  TreeInformation(Compiler.global);
  GlobalTextListRange range;
  // Only the list pass lies between the two length readings, so the range covers exactly the text
  // entries it pushed.
  range.begin = Stacks.texts.length();
  ListPass(Compiler.global, true);
  range.end = Stacks.texts.length();
  SpritePropagation(Compiler.global);

  TreeInformation(Compiler.local);
  ListPass(Compiler.local, false);
  LocalOffsets(Compiler.local);
  SpritePropagation(Compiler.local);

  TreeInformation(Compiler.program);

  Compiler.global_text_lists = range;
  return range;
}

GlobalTextListRange RunDefinitionPasses(const ContainerView& view) {
  return RunDefinitionPasses(TreesOf(view));
}

}  // namespace kolvo
