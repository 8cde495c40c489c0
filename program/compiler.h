#pragma once
// The compiler: turns the three program trees (GLOBAL, LOCAL, PROGRAM) into
// the threaded code of ProgramCode. Two phases:
//   - the definition passes (run by the loader once the stacks are filled):
//     tree information, list groups with their size, initial index and step,
//     the frame offsets of local definitions, sprite propagation;
//   - the code phase (`Compile`): every function body, the main call, and the
//     resolution of call positions.
// The ten compile functions are the only place where FuncCodes are
// interpreted. Nothing is ever reported: an element that does not compile is
// left out, and so is everything that needs it, the CodeArray being cut back
// to where the element started.
#include <cstdint>

#include "base/code.h"
#include "base/program_item.h"
#include "values/text_value.h"
#include "base/container.h"
#include "base/func_codes.h"

namespace kolvo {

// ---- the program trees ----------------------------------------------------


// A use refers to a definition in GLOBAL (2) or LOCAL (3); 0 is a built-in.
constexpr int32_t kRefBuiltIn = 0;
constexpr int32_t kRefGlobal = 2;
constexpr int32_t kRefLocal = 3;

// What the compiler knows of an item, beside its record; same index.
struct ItemInfo {
  int32_t parent = -1;        // -1 for a root
  int32_t subtree_size = 1;   // itself included
  int32_t value_index = -1;   // data_index, then the variable's stack position
  int32_t list_index = -1;    // descriptor of the item's list
  int32_t local_offset = -1;  // distance from the stack top inside a frame (1 = top)
  int32_t list_offset = -1;   // descriptor distance inside a frame; group number on a group
  int32_t code_position = -1;  // PROGRAM roots: where the compiled body starts
  int32_t reserved = 0;
};
static_assert(sizeof(ItemInfo) == 32);

// One tree section as stored (little-endian records at any alignment) with
// the compiler's ItemInfo array beside it.
struct TreeSection {
  const uint8_t* records = nullptr;
  int32_t count = 0;
  ItemInfo* info = nullptr;  // `count` entries once the passes have run

  bool Contains(int32_t index) const { return index >= 0 && index < count; }
  // Callers check Contains first.
  ProgramItem Item(int32_t index) const;
};

// The records of the three tree sections. From a container, each count is
// the section's record count, lowered to the records its size can hold.
struct ProgramTrees {
  const uint8_t* global = nullptr;
  int32_t global_count = 0;
  const uint8_t* local = nullptr;
  int32_t local_count = 0;
  const uint8_t* program = nullptr;
  int32_t program_count = 0;
};
ProgramTrees TreesOf(const ContainerView& view);

// The TextStack lengths before and after the GLOBAL list pass: the entries
// between them are the elements of global text lists, which the language
// switch leaves alone.
struct GlobalTextListRange {
  int32_t begin = 0;
  int32_t end = 0;
};

// Compile-time counters of the entries that the calls being compiled have
// pushed so far, per value type, and of list descriptors; all 0 outside a call.
enum PendingKind : int {
  kPendingNumbers,
  kPendingBools,
  kPendingTexts,
  kPendingIcons,
  kPendingPictures,
  kPendingMaps,
  kPendingSprites,
  kPendingSounds,
  kPendingMusics,
  kPendingLists,
};
constexpr int kPendingKindCount = 10;

// Everything the compiler keeps for the whole run.
struct CompilerState {
  TreeSection global;
  TreeSection local;
  TreeSection program;
  GlobalTextListRange global_text_lists;
  int32_t entry_position = 0;
  int32_t pending_pushes[kPendingKindCount] = {};
};
extern CompilerState Compiler;

// ---- the phases -------------------------------------------------------------

// The definition passes, in order: GLOBAL tree information, lists, sprite
// propagation; LOCAL tree information, lists, offsets, sprite propagation;
// PROGRAM tree information. Allocates the ItemInfo arrays and extends the
// stacks for global lists. Returns (and keeps in Compiler) the TextStack
// lengths around the GLOBAL list pass.
GlobalTextListRange RunDefinitionPasses(const ProgramTrees& trees);
GlobalTextListRange RunDefinitionPasses(const ContainerView& view);

// The code phase: every PROGRAM root's body, the main call, call resolution.
void Compile();

// Where RunProgram starts: the main call, or 0 when it did not compile.
int32_t EntryPosition();

// The name of the program's main function (the last GLOBAL item whose data is
// LOCAL record 0), the main window's first caption; empty when there is none.
TextValue MainFunctionName();

// Frees the ItemInfo arrays, empties ProgramCode and zeroes the state, so
// that another program can be compiled (tests). The stacks are left alone.
void ResetCompiler();

// ---- the compile functions ---------------------------------------------------

// Each takes a PROGRAM index and tells whether it emitted code; on failure
// the CodeArray is as it was.
using CompileFunction = bool (*)(int32_t index);

bool CompileCommand(int32_t index);
bool CompileNumber(int32_t index);
bool CompileLogic(int32_t index);
bool CompileText(int32_t index);
bool CompileIcon(int32_t index);
bool CompilePicture(int32_t index);
bool CompileMap(int32_t index);
bool CompileSprite(int32_t index);
bool CompileSound(int32_t index);
bool CompileMusic(int32_t index);

// The compile function of a type; kCommand is CompileCommand.
CompileFunction CompileFunctionFor(CodeType type);

// ---- emitting ----------------------------------------------------------------

// Emits the item, then the item's first child compiled as `operand_type`;
// without a child that compiles, cuts back and fails.
bool CompileWithOperand(int32_t index, Routine routine, int32_t p1, int32_t p2,
                        CodeType operand_type);

// Emits the named parameter `key` (child FuncCode + 20000) of the item as
// `type`, or the type's default (`default_value` for numbers and logical
// values). kCommand compiles a command block (CompileBlock). Always emits.
void CompileParameter(int32_t index, int32_t key, CodeType type, double default_value);

// A command block from the parameter `key`; its first item holds the block's
// size in p3. Always emits.
void CompileBlock(int32_t index, int32_t key);

// All children of the item (descending into groups) as one list: a head
// (`head` with p1 = members - 1) and the members, each member's first item
// holding its distance to the end of the list. One member: the head becomes
// `single`. None: a command list (single = SingleRoutine) becomes one
// no-operation item; an operand list fails.
bool CompileList(int32_t index, CompileFunction compile, Routine head, Routine single);

// The value of the item as a number constant in a tree: the digit elements
// of its subtree, else its name text; a lone "-" is -1.
double NumberConstantValue(const TreeSection& section, int32_t index);

}  // namespace kolvo
