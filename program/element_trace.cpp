/*
 * Wraps the code items of compiled elements in traced routines that write a line when they finish.
 * The order is StartElementTrace, compile, InstallElementTrace, run, StopElementTrace: Record
 * fills `recorded` by code position during the compile, and the install step turns those entries
 * into `traced` entries and labels. At run time a traced routine finds its entry from ExecPointer,
 * runs the original one level deeper and hands the result to Emit, so nested elements' lines come
 * before their parent's.
 */
#include "program/element_trace.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/code.h"
#include "base/code_array.h"
#include "base/memory_manager.h"
#include "program/compiler.h"
#include "values/program_stacks.h"
#include "values/text_locale.h"

namespace kolvo {

// Non-null from StartElementTrace until InstallElementTrace, so it also tells
// CompilerFusesRoutines that a traced compile is under way.
void (*CompiledElementHook)(int32_t start, int32_t index, CodeType context, bool compiled) = nullptr;

namespace {

// What the compiler recorded for a code position.
struct Recorded {
  int32_t index;  // PROGRAM record; -1: no element starts here
  CodeType context;
};

// A traced item: the routine it had, and its line's fixed part.
struct Traced {
  Routine original;
  int32_t label;  // offset of "name (function path)" in the label pool
};

TraceWriter writer = nullptr;
Recorded* recorded = nullptr;
int32_t recorded_size = 0;
// Entries are filled just where InstallElementTrace replaced a routine; the others stay unset and
// must not be read.
Traced* traced = nullptr;  // one per code position once installed
char* labels = nullptr;
int64_t labels_used = 0;
int64_t labels_capacity = 0;
int depth = 0;

// Entries are indexed by start position, so when two elements start at the same position the later
// report replaces the earlier one.
void Record(int32_t start, int32_t index, CodeType context, bool compiled) {
  if (start < 0) return;
  if (!compiled) {
    // What the failed element emitted is gone, its children's records too.
    for (int32_t p = start; p < recorded_size; ++p) recorded[p].index = -1;
    return;
  }
  if (start >= recorded_size) {
    // Doubles until `start` is a valid index: for start 3000 the size goes 1024, 2048, 4096.
    int32_t size = recorded_size == 0 ? 1024 : recorded_size;
    while (size <= start) size *= 2;
    const int64_t bytes = static_cast<int64_t>(size) * static_cast<int64_t>(sizeof(Recorded));
    recorded = static_cast<Recorded*>(recorded ? memory::Resize(recorded, bytes) : memory::Allocate(bytes));
    for (int32_t p = recorded_size; p < size; ++p) recorded[p].index = -1;
    recorded_size = size;
  }
  recorded[start] = {index, context};
}

// Stores `n` bytes plus a terminating zero and returns their offset, which stays valid when the
// pool moves on growing. A first label of 10 bytes fills 0 to 10, so the next one starts at 11.
int32_t AddLabel(const char* text, int32_t n) {
  if (labels_used + n + 1 > labels_capacity) {
    labels_capacity = labels_capacity == 0 ? 4096 : labels_capacity * 2;
    while (labels_used + n + 1 > labels_capacity) labels_capacity *= 2;
    labels = static_cast<char*>(labels ? memory::Resize(labels, labels_capacity) : memory::Allocate(labels_capacity));
  }
  std::memcpy(labels + labels_used, text, static_cast<size_t>(n));
  labels[labels_used + n] = 0;
  const int32_t at = static_cast<int32_t>(labels_used);
  labels_used += n + 1;
  return at;
}

// A program text as UTF-8, at most `capacity` - 1 bytes, terminated.
void TextUtf8(const TextValue& text, char* out, int32_t capacity) {
  const int32_t n = text_locale::ToUtf8(text.Data(), text.Length(), out, capacity - 1);
  out[n < 0 ? 0 : n] = 0;
}

// The function whose body holds PROGRAM root `root`: the name of the GLOBAL
// item that points at its LOCAL root, else that root's own name.
void FunctionName(int32_t root, char* out, int32_t capacity) {
  const TreeSection& local = Compiler.local;
  const TreeSection& global = Compiler.global;
  for (int32_t l = 0; l < local.count; ++l) {
    const ProgramItem item = local.Item(l);
    if (item.data_section != kSectionProgram || item.data_index != root) continue;
    for (int32_t g = 0; g < global.count; ++g) {
      const ProgramItem def = global.Item(g);
      if (def.data_section == kSectionLocal && def.data_index == l && def.name_index >= 0 && l != 0) {
        TextUtf8(Stacks.texts.Get(def.name_index), out, capacity);
        if (out[0]) return;
      }
    }
    // LOCAL entry 0 is the main program: the GLOBAL search passes over it through `l != 0`, and it
    // gets a fixed name.
    if (l == 0) {
      std::snprintf(out, static_cast<size_t>(capacity), "main");
      return;
    }
    if (item.name_index >= 0) {
      TextUtf8(Stacks.texts.Get(item.name_index), out, capacity);
      if (out[0]) return;
    }
  }
  std::snprintf(out, static_cast<size_t>(capacity), "body@%d", static_cast<int>(root));
}

// "name (function 2.1.3)": the child numbers from the body's root down.
int32_t LabelFor(int32_t index) {
  const TreeSection& program = Compiler.program;
  int32_t path[64];
  int n = 0;
  bool cut = false;
  int32_t at = index;
  while (program.info[at].parent >= 0) {
    const int32_t parent = program.info[at].parent;
    int32_t ordinal = 1;
    // Children lie one after another behind their parent, so adding subtree_size jumps to the next
    // sibling. With parent 10, a first child at 11 of size 3 and `at` 14, the loop makes one pass
    // and the ordinal is 2.
    for (int32_t child = parent + 1; child < at; child += program.info[child].subtree_size) ++ordinal;
    if (n < 64) {
      path[n++] = ordinal;
    } else {
      // Past 64 levels the numbers nearest the root are dropped, which is why the "..." stands
      // before the path.
      cut = true;
    }
    at = parent;
  }
  char function[128];
  FunctionName(at, function, sizeof function);
  char line[512];
  const ProgramItem item = program.Item(index);
  const FuncCodeInfo* info = FindFuncCode(item.func_code);
  int used;
  if (info) {
    used = std::snprintf(line, sizeof line, "%.*s", static_cast<int>(info->name.size()), info->name.data());
  } else {
    used = std::snprintf(line, sizeof line, "@%d", static_cast<int>(item.func_code));
  }
  // A use names its definition: "real score", "function say".
  const TreeSection* defs = item.ref_section == kRefGlobal ? &Compiler.global
                            : item.ref_section == kRefLocal ? &Compiler.local
                                                            : nullptr;
  if (defs && defs->Contains(item.ref_index) && defs->Item(item.ref_index).name_index >= 0) {
    char name[96];
    TextUtf8(Stacks.texts.Get(defs->Item(item.ref_index).name_index), name, sizeof name);
    if (name[0]) used += std::snprintf(line + used, sizeof line - static_cast<size_t>(used), " %s", name);
  }
  used += std::snprintf(line + used, sizeof line - static_cast<size_t>(used), " (%s ", function);
  if (cut) used += std::snprintf(line + used, sizeof line - static_cast<size_t>(used), "...");
  // The path was collected innermost first, so it is printed backwards: {3, 1, 2} gives "2.1.3".
  // Stopping at 480 keeps room in the 512 bytes for one last number and the closing parenthesis.
  for (int i = n - 1; i >= 0 && used < 480; --i) {
    used += std::snprintf(line + used, sizeof line - static_cast<size_t>(used), i == n - 1 ? "%d" : ".%d", path[i]);
  }
  if (n == 0) used += std::snprintf(line + used, sizeof line - static_cast<size_t>(used), "body");
  used += std::snprintf(line + used, sizeof line - static_cast<size_t>(used), ")");
  return AddLabel(line, used);
}

// ExecPointer already stands one past the running item, hence the - 1. Call this before the
// original routine runs, because that moves ExecPointer on.
const Traced& Self() { return traced[(ExecPointer - 1) - ProgramCode.data()]; }

// Writes "  ...name (function path)[ = value]", indented by nesting.
void Emit(const Traced& t, const char* value) {
  char line[640];
  int used = 0;
  for (int i = 0; i < depth && i < 40; ++i) line[used++] = ' ', line[used++] = ' ';
  used += std::snprintf(line + used, sizeof line - static_cast<size_t>(used), "%s", labels + t.label);
  if (value) used += std::snprintf(line + used, sizeof line - static_cast<size_t>(used), " = %s", value);
  // snprintf returns the length it wanted, not what it wrote, so a cut line is brought back to the
  // 639 bytes present in the buffer.
  if (used >= static_cast<int>(sizeof line)) used = sizeof line - 1;
  // The view points into this stack buffer, so a writer that keeps the line must copy it.
  writer(std::string_view(line, static_cast<size_t>(used)));
}

// Raises the depth for the lines of nested routines. The traced routines close its block before
// they call Emit, so the parent's line is back at its own level.
struct Nest {
  Nest() { ++depth; }
  ~Nest() { --depth; }
};

void TracedCommand() {
  const Traced& t = Self();
  {
    Nest nest;
    t.original.command();
  }
  Emit(t, nullptr);
}

double TracedNumber() {
  const Traced& t = Self();
  double v;
  {
    Nest nest;
    v = t.original.number();
  }
  char text[40];
  // Whole numbers below 1e15 in size print without fraction or exponent, 3 as "3". The rest,
  // infinities and NaN included, use 17 digits, enough to identify a double exactly, so 0.1 reads
  // "0.10000000000000001".
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
    std::snprintf(text, sizeof text, "%.0f", v);
  } else {
    std::snprintf(text, sizeof text, "%.17g", v);
  }
  Emit(t, text);
  return v;
}

uint8_t TracedLogic() {
  const Traced& t = Self();
  uint8_t v;
  {
    Nest nest;
    v = t.original.logic();
  }
  Emit(t, v ? "true" : "false");
  return v;
}

void TracedText(TextValue& result) {
  const Traced& t = Self();
  {
    Nest nest;
    t.original.text(result);
  }
  char utf8[200];
  // At most 159 bytes are taken. Escaping can double them to 318, which with the quotes, "..." and
  // terminator fits the 420 bytes of `quoted`.
  TextUtf8(result, utf8, 160);
  char quoted[420];
  int used = 0;
  quoted[used++] = '"';
  for (const char* c = utf8; *c && used < 400; ++c) {
    if (*c == '\r') {
      quoted[used++] = '\\', quoted[used++] = 'r';
    } else if (*c == '\n') {
      quoted[used++] = '\\', quoted[used++] = 'n';
    } else if (*c == '"' || *c == '\\') {
      quoted[used++] = '\\', quoted[used++] = *c;
    } else {
      quoted[used++] = *c;
    }
  }
  quoted[used++] = '"';
  if (result.Length() > 150) used += std::snprintf(quoted + used, sizeof quoted - static_cast<size_t>(used), "...");
  quoted[used] = 0;
  Emit(t, quoted);
}

template <class Value>
void TracedObject(Value& result, void (*Routine::*member)(Value&), const char* kind) {
  const Traced& t = Self();
  {
    Nest nest;
    (t.original.*member)(result);
  }
  Emit(t, kind);
}

void TracedIcon(IconValue& result) { TracedObject(result, &Routine::icon, "an icon"); }
void TracedSprite(SpriteValue& result) { TracedObject(result, &Routine::sprite, "a sprite"); }
void TracedSound(SoundValue& result) { TracedObject(result, &Routine::sound, "a sound"); }
void TracedMusic(MusicValue& result) { TracedObject(result, &Routine::music, "a music"); }

void TracedPicture(PictureValue& result) {
  const Traced& t = Self();
  {
    Nest nest;
    t.original.picture(result);
  }
  char text[64];
  std::snprintf(text, sizeof text, "a picture of %d x %d", static_cast<int>(result.width()), static_cast<int>(result.height()));
  Emit(t, text);
}

void TracedMap(MapValue& result) {
  const Traced& t = Self();
  {
    Nest nest;
    t.original.map(result);
  }
  char text[64];
  std::snprintf(text, sizeof text, "a map of %d x %d", static_cast<int>(result.width()), static_cast<int>(result.height()));
  Emit(t, text);
}

// The replacement must have the same signature as the original, since the code that runs the item
// calls it by its kind. An unlisted context gives an empty Routine.
Routine TracedRoutineFor(CodeType context) {
  switch (context) {
    case CodeType::kCommand: return Routine(&TracedCommand);
    case CodeType::kNumber: return Routine(&TracedNumber);
    case CodeType::kLogic: return Routine(&TracedLogic);
    case CodeType::kText: return Routine(&TracedText);
    case CodeType::kIcon: return Routine(&TracedIcon);
    case CodeType::kPicture: return Routine(&TracedPicture);
    case CodeType::kMap: return Routine(&TracedMap);
    case CodeType::kSprite: return Routine(&TracedSprite);
    case CodeType::kSound: return Routine(&TracedSound);
    case CodeType::kMusic: return Routine(&TracedMusic);
  }
  return Routine();
}

}  // namespace

void StartElementTrace(TraceWriter write) {
  writer = write;
  CompiledElementHook = write ? &Record : nullptr;
}

void InstallElementTrace() {
  if (writer == nullptr || CompiledElementHook == nullptr) return;
  // Clearing the hook makes a second call return above. Without that, traced routines would be
  // stored as their own originals and call themselves without end.
  CompiledElementHook = nullptr;
  const int32_t length = ProgramCode.length();
  if (length == 0 || Compiler.program.info == nullptr) return;
  // One entry per code position lets Self index directly, so the code must be complete and its
  // positions must not shift from here on.
  traced = static_cast<Traced*>(memory::Allocate(static_cast<int64_t>(length) * sizeof(Traced)));
  for (int32_t p = 0; p < length && p < recorded_size; ++p) {
    const Recorded& r = recorded[p];
    // Positions with no element, indices outside PROGRAM and items without a routine keep what
    // they have.
    if (r.index < 0 || !Compiler.program.Contains(r.index)) continue;
    CodeItem& item = ProgramCode[p];
    if (item.routine.Address() == nullptr) continue;
    traced[p].original = item.routine;
    traced[p].label = LabelFor(r.index);
    item.routine = TracedRoutineFor(r.context);
  }
}

// Frees the entries that the traced routines look up, so code that still holds those routines must
// not run after this.
void StopElementTrace() {
  CompiledElementHook = nullptr;
  writer = nullptr;
  memory::Free(recorded);
  memory::Free(traced);
  memory::Free(labels);
  recorded = nullptr;
  traced = nullptr;
  labels = nullptr;
  recorded_size = 0;
  labels_used = labels_capacity = 0;
  depth = 0;
}

}  // namespace kolvo
