/*
 * Turns a parsed program into the sections of a container: item trees for GLOBAL, LOCAL and
 * PROGRAM, and the records of texts, numbers, icons and other data they point to. Names are
 * declared first, then LOCAL, GLOBAL and PROGRAM are laid out in that order. Items that use a
 * definition carry the number of a pending reference until the sections are complete; then the
 * real indices replace these numbers and built-in elements get their imports. Errors inside
 * function bodies are collected, so one run can report several, and a run with errors throws
 * instead of returning sections.
 */
#include "tools/builder/program_assembler.h"

#include <deque>
#include <functional>
#include <map>
#include <set>

#include "base/func_codes.h"
#include "tools/builder/asset_loader.h"
#include "tools/builder/element_catalogue.h"
#include "tools/builder/png_import.h"
#include "tools/builder/text_encoding.h"

namespace kolvo::builder {
namespace {

// FuncCodes of the tree parts the builder writes itself.
constexpr int kCodeGroup = 1;
constexpr int kCodeDigitMinus = 10;
constexpr int kCodeNumber = 16;
// The ten digits have consecutive codes, 17 to 26; Digits relies on this when it adds the digit's
// value.
constexpr int kCodeDigitZero = 17;
constexpr int kCodeDigitPoint = 27;
constexpr int kCodeDigitExponent = 28;
constexpr int kCodeFunction = 47;
constexpr int kCodeInputGroup = 53;
constexpr int kCodeOutputGroup = 54;
constexpr int kCodeListGroup = 56;
constexpr int kCodeTextConstant = 64;
constexpr int kCodeCommandLine = 244;
constexpr int kCodeReturnCode = 245;
constexpr int kCodeListSize = 255;
constexpr int kCodeListIndex = 256;
constexpr int kCodeListStep = 257;
constexpr int kCodeColor = 301;

// The same code heads a variable's definition item (VariableNode) and a plain use of the variable
// in a body (UseOf). Uses of one part, such as a sprite's x or a list's size, have codes of their
// own.
int VariableCode(ValueType type) {
  switch (type) {
    case ValueType::kNumber: return 43;
    case ValueType::kIcon: return 44;
    case ValueType::kSound: return 45;
    case ValueType::kMusic: return 46;
    case ValueType::kMap: return 48;
    case ValueType::kSprite: return 49;
    case ValueType::kText: return 51;
    case ValueType::kLogical: return 63;
    case ValueType::kPicture: return 246;
  }
  return 0;
}

// The context in which a variable of this type can be read. Check compares it with what the parent
// element asks for, and a function's output type goes through it too, so a new ValueType needs a
// case here as well as in VariableCode.
CodeType ContextOf(ValueType type) {
  switch (type) {
    case ValueType::kNumber: return CodeType::kNumber;
    case ValueType::kLogical: return CodeType::kLogic;
    case ValueType::kText: return CodeType::kText;
    case ValueType::kIcon: return CodeType::kIcon;
    case ValueType::kPicture: return CodeType::kPicture;
    case ValueType::kMap: return CodeType::kMap;
    case ValueType::kSprite: return CodeType::kSprite;
    case ValueType::kSound: return CodeType::kSound;
    case ValueType::kMusic: return CodeType::kMusic;
  }
  return CodeType::kCommand;
}

// Contexts travel as 16-bit sets with one bit per CodeType, so a CodeType value has to stay below
// 16. The placeholder for a failed element uses 0xFFFF, the full set.
uint16_t Bit(CodeType type) { return static_cast<uint16_t>(1u << static_cast<int>(type)); }

// Joins the names in the order of the CodeType values; an empty set, as a table entry without
// layouts gives, reads "nothing".
std::string DescribeTypes(uint16_t mask) {
  std::string out;
  for (int t = 0; t < kCodeTypeCount; ++t) {
    if (!(mask & (1u << t))) continue;
    if (!out.empty()) out += " or ";
    out += CodeTypeName(static_cast<CodeType>(t));
  }
  return out.empty() ? "nothing" : out;
}

struct FunctionInfo;

// One item of a tree being built, with its subtree.
struct Node {
  ProgramItem item;
  std::vector<Node> children;
  // Points into a Symbol or FunctionInfo owned by the assembler's deques. Nodes are moved about
  // while a tree grows and have no position yet; Lay writes the index when the item enters its
  // section.
  int* index_out = nullptr;  // receives the item's record index when laid out
  SourcePos pos;
  uint16_t types = 0;        // contexts the element can be used in
  bool builtin = false;      // a built-in element (ref_section 0) written by the author
  std::string label;         // how messages name the element
  // What the head is, for the checks of its children.
  enum class Use { kBuiltin, kVariable, kFunction, kNested, kListSize, kAssignable, kConstant, kBad };
  // Chosen while the element is built; Check switches on it to decide how many children are
  // allowed and in which context they are checked.
  Use use = Use::kBuiltin;
  CodeType value_type = CodeType::kNumber;  // kVariable, kAssignable: the type assigned
  bool switched_off = false;
  FunctionInfo* callee = nullptr;           // kFunction
};

struct FunctionInfo;

// The properties of a sprite variable, written NAME.PART: the element's code
// addresses the sprite like a use of the variable does.
struct SpriteProperty {
  const char* part;
  int code;
  uint16_t types;
};

// The mask tells reading from assigning: a property with kCommand can also be set by a command,
// while "moving" has kLogic alone and can only be read. Null for any other part, which lets
// Element go on to the list parts size, index and step.
const SpriteProperty* FindSpriteProperty(const std::string& part) {
  const uint16_t number = Bit(CodeType::kNumber) | Bit(CodeType::kCommand);
  const uint16_t logic = Bit(CodeType::kLogic) | Bit(CodeType::kCommand);
  static const SpriteProperty kProperties[] = {
      {"x", 250, number},       {"y", 251, number},        {"angle", 252, number},
      {"moving", 253, Bit(CodeType::kLogic)},               {"visible", 254, logic},
      {"phase", 636, number},   {"indicator", 637, number},
  };
  for (const SpriteProperty& property : kProperties) {
    if (part == property.part) return &property;
  }
  return nullptr;
}

// What a name in the source stands for. The item indices stay negative until the section that
// holds the definition is laid out, which is why uses go through a pending reference and not
// straight to the index.
struct Symbol {
  enum class Kind { kVariable, kList, kFunction, kNested } kind = Kind::kVariable;
  std::string name;
  SourcePos pos;
  ValueType type = ValueType::kNumber;
  int section = kSectionGlobal;
  int index = -1;        // the definition item; for a list its size item
  int index_item = -1;   // lists: the initial-index item
  int step_item = -1;    // lists: the step item
  Symbol* list = nullptr;  // a list member's list
  FunctionInfo* function = nullptr;
};

// A function at any depth. A nested function has its own body and LOCAL item but no scope of its
// own: its names go into the locals of top, so a name can be defined once in the whole family and
// is visible throughout it. A global function and the main function are their own top.
struct FunctionInfo {
  const FunctionDef* def = nullptr;
  FunctionInfo* top = nullptr;             // the global function whose frame this one uses
  std::map<std::string, Symbol*> locals;   // shared by the nested functions (top's)
  int local_item = -1;                     // the LOCAL item whose data points at the body
  int program_root = -1;
  std::optional<ValueType> output;
  std::vector<FunctionInfo*> nested;
};

// One instance assembles one program, since Run moves out_ away at its end. It keeps a reference
// to the source and maps keyed by the addresses of the definitions in it, so the source must stay
// in place and unchanged until Run returns.
class Assembler {
 public:
  explicit Assembler(const ProgramSource& program)
      : program_(program), assets_(program.file_name, program.base_dir) {}

  // The order of the steps matters. Languages come first because AddText sizes its entries by
  // them, names before the sections that use them, icons before the maps and elements that name
  // them. LOCAL precedes GLOBAL, which copies LOCAL indices, and PROGRAM, which resolves the
  // arguments of calls among the callee's locals.
  ContainerSections Run() {
    // Two levels, because the inner handler calls Add itself: if that throws Full, the outer
    // handler still catches it. Full only ends the search for errors; ThrowIfAny then reports what
    // was collected.
    try {
      try {
        out_.scrambled = program_.scrambled;
        SetUpLanguages();
        CollectGlobalNames();
        LoadGlobalIcons();
        BuildLocalSection();
        BuildGlobalSection();
        BuildProgramSection();
        if (errors_.empty()) {
          // Bodies get their PROGRAM positions after the LOCAL items are written, so the links are
          // patched in here. This and the next two steps are skipped after an error: the trees may
          // hold placeholders then, and the result is not returned.
          for (auto& [local_item, fn] : pending_body_links_) out_.local[local_item].data_index = fn->program_root;
          FillImports();
          EncodeTexts();
        }
      } catch (const BuildError& error) {
        // An error that already carries further ones is passed on whole, past both handlers,
        // instead of being added as a single entry.
        if (!error.further().empty()) throw;
        errors_.Add(error);
      }
    } catch (const ErrorList::Full&) {
    }
    errors_.ThrowIfAny();
    return std::move(out_);
  }

 private:
  // Under GuardedElement this gives up one element and the build goes on. Elsewhere, as with a
  // duplicate name, it ends the assembly, and Run reports it together with the errors collected so
  // far.
  [[noreturn]] void Fail(SourcePos pos, const std::string& message) const {
    throw BuildError(program_.file_name, pos, message);
  }
  // An error that does not stop the run: the checks go on to find the next.
  void Report(SourcePos pos, const std::string& message) {
    errors_.Add(BuildError(program_.file_name, pos, message));
  }

  // ---- texts -----------------------------------------------------------------

  struct TextEntry {
    SourcePos pos;
    // AddText fills block 0 for each text. A later block without a value means that no translation
    // was given; EncodeTexts stores an empty text there.
    std::vector<std::optional<std::string>> blocks;  // UTF-8 per language block
  };

  void SetUpLanguages() {
    languages_ = program_.languages;
    // At least one language has to exist, because AddText writes block 0 without asking. A program
    // that declares none gets a single block in code page 1252.
    if (languages_.empty()) languages_.push_back(LanguageSetting{{}, "en", 9, 1252});
    for (const LanguageSetting& language : languages_) {
      std::string bytes, error;
      // Tries each code page before any text is added, so that one EncodeInCodePage refuses is
      // reported where the language is declared and not at some text.
      if (!EncodeInCodePage("", language.code_page, &bytes, &error)) Fail(language.pos, error);
    }
  }

  // Returns the text's index, which is the same in each language block. A translation finds its
  // block by its tag; the first language cannot be given one, since its block holds the literal
  // itself. Equal texts are not merged: each call makes a new entry.
  int AddText(const TextLiteral& literal) {
    TextEntry entry;
    entry.pos = literal.pos;
    entry.blocks.resize(languages_.size());
    entry.blocks[0] = literal.text;
    for (const TextLiteral::Translation& tr : literal.translations) {
      // The number of languages serves as "not found", being one past the last block.
      size_t block = languages_.size();
      for (size_t i = 0; i < languages_.size(); ++i) {
        if (languages_[i].tag == tr.tag) block = i;
      }
      if (block == languages_.size()) Fail(tr.pos, "unknown language '" + tr.tag + "' (declare it in the program block)");
      if (block == 0) Fail(tr.pos, "'" + tr.tag + "' is the first language, which takes the untranslated text");
      if (entry.blocks[block]) Fail(tr.pos, "a second translation into '" + tr.tag + "'");
      entry.blocks[block] = tr.text;
    }
    texts_.push_back(std::move(entry));
    return static_cast<int>(texts_.size() - 1);
  }

  int AddPlainText(const std::string& text) {
    TextLiteral literal;
    literal.text = text;
    return AddText(literal);
  }

  // Makes one block per language. Each block gets an entry for each text, empty where there is no
  // translation, so an index means the same text in all of them: 3 texts in 2 languages give 2
  // blocks of 3. The first text that cannot be encoded ends the run.
  void EncodeTexts() {
    for (size_t b = 0; b < languages_.size(); ++b) {
      TextBlock block;
      block.language_id = languages_[b].language_id;
      block.code_page = languages_[b].code_page;
      for (const TextEntry& entry : texts_) {
        std::string bytes, error;
        if (entry.blocks[b] && !EncodeInCodePage(*entry.blocks[b], block.code_page, &bytes, &error)) {
          // Texts the builder makes (names, the caption from the file name)
          // have no place of their own: the start of the source stands for them.
          Fail(entry.pos.line > 0 ? entry.pos : SourcePos{1, 1}, error + " (language '" + languages_[b].tag + "')");
        }
        block.texts.push_back(std::move(bytes));
      }
      out_.text_blocks.push_back(std::move(block));
    }
  }

  // ---- names -----------------------------------------------------------------

  Symbol* NewSymbol(Symbol::Kind kind, const std::string& name, SourcePos pos) {
    // A deque keeps its elements in place when it grows at the end. Scopes, nodes and pending
    // references hold plain pointers to symbols, which a growing vector would leave dangling.
    symbols_.emplace_back();
    Symbol* s = &symbols_.back();
    s->kind = kind;
    s->name = name;
    s->pos = pos;
    return s;
  }

  // Stops at a name from the element table or one already in this scope. Only the one scope is
  // searched, so a local may take a global's name and then hides it in Lookup. Unnamed definitions
  // stay out of the scope and cannot be referred to.
  void Declare(std::map<std::string, Symbol*>& scope, Symbol* symbol) {
    if (symbol->name.empty()) return;
    if (FindFuncCodeByName(symbol->name)) {
      Fail(symbol->pos, "'" + symbol->name + "' is the name of an element; choose another name");
    }
    auto [it, fresh] = scope.emplace(symbol->name, symbol);
    if (!fresh) {
      Fail(symbol->pos, "'" + symbol->name + "' is already defined at line " + std::to_string(it->second->pos.line));
    }
  }

  // Declares the global names before anything is laid out, so a body can use a variable or
  // function defined further down. The maps filled here lead from a definition in the source back
  // to its symbol; GLOBAL is built through them later.
  void CollectGlobalNames() {
    for (const GlobalDef& def : program_.globals) {
      if (def.variable) {
        Symbol* s = NewSymbol(Symbol::Kind::kVariable, def.variable->name, def.variable->pos);
        s->type = def.variable->type;
        Declare(globals_, s);
        global_symbols_[&*def.variable] = s;
      } else if (def.list) {
        Symbol* group = NewSymbol(Symbol::Kind::kList, def.list->name, def.list->pos);
        Declare(globals_, group);
        list_symbols_[&*def.list] = group;
        for (const VariableDef& member : def.list->members) {
          Symbol* s = NewSymbol(Symbol::Kind::kVariable, member.name, member.pos);
          s->type = member.type;
          s->list = group;
          // Members share the global scope with their list, so an expression names a member
          // directly, without the list's name.
          Declare(globals_, s);
          global_symbols_[&member] = s;
        }
      } else if (def.function) {
        Symbol* s = NewSymbol(Symbol::Kind::kFunction, def.function->name, def.function->pos);
        Declare(globals_, s);
        functions_.emplace_back();
        FunctionInfo* fn = &functions_.back();
        fn->def = def.function.get();
        fn->top = fn;
        if (def.function->output) fn->output = def.function->output->type;
        s->function = fn;
        function_of_[def.function.get()] = fn;
      } else if (def.tile) {
        // A tile goes into tiles_ and not into globals_: maps and icon attributes can name it, but
        // Element refuses it in an expression.
        Symbol* s = NewSymbol(Symbol::Kind::kVariable, def.tile->name, def.tile->pos);
        s->type = ValueType::kIcon;
        s->index = -2;  // data only: no definition to refer to
        if (FindFuncCodeByName(def.tile->name)) {
          Fail(def.tile->pos, "'" + def.tile->name + "' is the name of an element; choose another name");
        }
        auto [it, fresh] = tiles_.emplace(def.tile->name, s);
        if (!fresh || globals_.count(def.tile->name)) {
          Fail(def.tile->pos, "'" + def.tile->name + "' is already defined");
        }
      }
    }
    // The test in the loop above sees only globals defined before the tile; this pass finds those
    // defined after it.
    for (auto& [name, s] : tiles_) {
      if (globals_.count(name)) Fail(globals_[name]->pos, "'" + name + "' is already defined as a tile");
    }
    // The main function comes last in functions_ and gets no symbol here. BuildLocalSection still
    // lays it out first.
    main_ = &functions_.emplace_back();
    main_->def = program_.main.get();
    main_->top = main_;
  }

  // Icon records that maps and element icons can name: tiles and global icon variables.
  void LoadGlobalIcons() {
    // Makes the record now and notes it twice: by definition, so that InitialRecord reuses it when
    // the variable itself is laid out, and by name for maps and icon attributes.
    auto load = [&](const VariableDef& var) {
      if (var.type != ValueType::kIcon) return;
      int record = NewIconRecord(var);
      icon_records_[&var] = record;
      icon_names_[var.name] = record;
    };
    for (const GlobalDef& def : program_.globals) {
      if (def.variable) load(*def.variable);
      if (def.list) {
        for (const VariableDef& member : def.list->members) load(member);
      }
      if (def.tile) {
        // A tile ends as an icon record and a name for it; BuildGlobalSection writes no item for
        // it.
        out_.icons.push_back(assets_.Icon(def.tile->image));
        icon_names_[def.tile->name] = static_cast<int>(out_.icons.size() - 1);
      }
    }
  }

  int NewIconRecord(const VariableDef& var) {
    if (var.has_initial) {
      out_.icons.push_back(assets_.Icon(var.image));
    } else {
      // 1024 zero indices at width 32 make a 32 x 32 icon that is transparent all over.
      out_.icons.push_back(CompressImage(std::vector<uint8_t>(1024, 0), 32));
    }
    return static_cast<int>(out_.icons.size() - 1);
  }

  // A local icon variable is not entered in icon_names_, so naming one in a map or an icon
  // attribute fails here unless a tile or global icon has the same name.
  int IconByName(SourcePos pos, const std::string& name) {
    auto it = icon_names_.find(name);
    if (it == icon_names_.end()) Fail(pos, "unknown icon '" + name + "' (a tile or a global icon variable)");
    return it->second;
  }

  // ---- data records ------------------------------------------------------------

  int AddReal(double value) {
    out_.reals.push_back(value);
    return static_cast<int>(out_.reals.size() - 1);
  }

  // The initial value's record: (data section, index).
  std::pair<int, int> InitialRecord(const VariableDef& var) {
    // A call appends a new record, except for an icon that LoadGlobalIcons has loaded, so it
    // should run once per definition. A variable without an initial value still gets a record,
    // holding a default such as 0, a blank picture or the default map.
    switch (var.type) {
      case ValueType::kNumber:
        return {kSectionReal, AddReal(var.has_initial ? var.number : 0.0)};
      case ValueType::kLogical:
        out_.bools.push_back(var.has_initial && var.logical ? 1 : 0);
        return {kSectionBool, static_cast<int>(out_.bools.size() - 1)};
      case ValueType::kText:
        return {kSectionText, var.has_initial ? AddText(var.text) : AddPlainText("")};
      case ValueType::kIcon: {
        // A global icon variable has its record already; a second one would leave maps pointing at
        // a different record than the variable does.
        auto it = icon_records_.find(&var);
        return {kSectionPicture, it != icon_records_.end() ? it->second : NewIconRecord(var)};
      }
      case ValueType::kPicture: {
        if (var.has_initial) {
          out_.pictures.push_back(assets_.Picture(var.image));
        } else {
          PictureRecord blank;
          blank.width = blank.height = 32;
          blank.stream = CompressImage(std::vector<uint8_t>(1024, 0), 32);
          out_.pictures.push_back(std::move(blank));
        }
        return {kSectionBackground, static_cast<int>(out_.pictures.size() - 1)};
      }
      case ValueType::kMap:
        // MapOf turns icon names into record numbers, so LoadGlobalIcons has to be finished by
        // now. That also lets a map use an icon defined below it.
        out_.maps.push_back(var.has_initial ? MapOf(var.map) : DefaultMap());
        return {kSectionMap, static_cast<int>(out_.maps.size() - 1)};
      case ValueType::kSprite: {
        SpriteSource fresh;
        out_.sprites.push_back(assets_.Sprite(var.has_initial ? var.sprite : fresh));
        return {kSectionSprite, static_cast<int>(out_.sprites.size() - 1)};
      }
      case ValueType::kSound:
        out_.sounds.push_back(var.has_initial ? assets_.Sound(var.asset_pos, var.asset_path, var.any_sound_file) : SoundRecord{});
        return {kSectionSound, static_cast<int>(out_.sounds.size() - 1)};
      case ValueType::kMusic:
        out_.musics.push_back(var.has_initial ? assets_.Music(var.asset_pos, var.asset_path) : std::vector<uint8_t>{});
        return {kSectionMusic, static_cast<int>(out_.musics.size() - 1)};
    }
    return {-1, -1};
  }

  // The scene default: 15 x 10 cells of the first icon.
  static MapRecord DefaultMap() {
    MapRecord map;
    map.width = 15;
    map.height = 10;
    // 150 is 15 * 10 cells, each with icon 0 and parameter 0. When the program has tiles or global
    // icon variables, icon 0 is the first of them, since LoadGlobalIcons runs before other steps
    // add icons.
    map.cells.assign(150, MapRecord::Cell{0, 0});
    return map;
  }

  MapRecord MapOf(const MapSource& source) {
    MapRecord map;
    map.width = static_cast<uint32_t>(source.width);
    map.height = static_cast<uint32_t>(source.height);
    // source.cells must hold width * height cells, row by row, as the loops below index it by the
    // dimensions alone.
    map.cells.resize(source.cells.size());
    for (int row = 0; row < source.height; ++row) {
      for (int col = 0; col < source.width; ++col) {
        // Written top row first; stored bottom row (row 0) first.
        const MapCellSource& cell = source.cells[static_cast<size_t>(row) * source.width + col];
        // "_" names no icon and is stored as 0xFFFFFFFF instead of a record number.
        uint32_t icon = cell.icon == "_" ? 0xFFFFFFFFu : static_cast<uint32_t>(IconByName(cell.pos, cell.icon));
        // In a map 2 wide and 3 high, source cell 1 (top row, second column) goes to (3 - 1 - 0) *
        // 2 + 1 = 5, the last stored cell.
        map.cells[static_cast<size_t>(source.height - 1 - row) * source.width + col] =
            MapRecord::Cell{icon, static_cast<uint32_t>(cell.parameter)};
      }
    }
    return map;
  }

  // A colour constant is stored as an icon filled with one palette index. Records are shared per
  // index and not per spelling, so #ff8000 and #FF8000 give one icon. Returns the record's number.
  int ColorIcon(SourcePos pos, const std::string& color) {
    uint8_t index;
    if (color == "transparent") {
      index = 0;
    } else if (color == "shadow") {
      index = 1;
    } else {
      if (color.size() != 6 || color.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        Fail(pos, "a colour is #RRGGBB, #transparent or #shadow, not '#" + color + "'");
      }
      // The six hex digits were checked above, so stoul cannot throw and the value fits in 24
      // bits. The casts keep one byte each: FF8000 gives 255, 128 and 0. Alpha 255 rules out the
      // transparent case.
      unsigned long rgb = std::stoul(color, nullptr, 16);
      index = PaletteIndexOf(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                             static_cast<uint8_t>(rgb), 255);
    }
    auto it = color_icons_.find(index);
    if (it != color_icons_.end()) return it->second;
    if (out_.icons.empty()) {
      // Entry 0 is the icon of every cell of the default map: a colour's icon
      // there would fill the window with that colour, so it stays transparent.
      out_.icons.push_back(CompressImage(std::vector<uint8_t>(1024, 0), 32));
    }
    out_.icons.push_back(CompressImage(std::vector<uint8_t>(1024, index), 32));
    int record = static_cast<int>(out_.icons.size() - 1);
    color_icons_[index] = record;
    return record;
  }

  // ---- tree layout -------------------------------------------------------------

  static Node Item(int code) {
    Node n;
    n.item.func_code = code;
    return n;
  }

  // An item whose record is a new REAL holding `value`.
  Node RealItem(int code, double value) {
    Node n = Item(code);
    n.item.data_section = kSectionReal;
    n.item.data_index = AddReal(value);
    return n;
  }

  // Appends the subtree in pre-order; returns the root's index.
  static int Lay(std::vector<ProgramItem>& section, Node& node, bool has_next) {
    // Taken before the push, so it is the item's own index. A root with children A and B, where A
    // has a child C, is written root, A, C, B: A carries both flags, C and B neither. The flags
    // are worked out here, and whatever the node held in them is cleared.
    int index = static_cast<int>(section.size());
    ProgramItem item = node.item;
    item.flags &= ~(kItemHasChildren | kItemHasNextSibling);
    if (!node.children.empty()) item.flags |= kItemHasChildren;
    if (has_next) item.flags |= kItemHasNextSibling;
    section.push_back(item);
    if (node.index_out) *node.index_out = index;
    for (size_t i = 0; i < node.children.size(); ++i) Lay(section, node.children[i], i + 1 < node.children.size());
    return index;
  }

  static void LayRoot(std::vector<ProgramItem>& section, Node& node) { Lay(section, node, false); }

  // Digit children of a number constant: - 0-9 . E as written ('+' adds nothing).
  std::vector<Node> Digits(SourcePos pos, const std::string& text) {
    // "-1.5e+3" gives the codes 10, 18, 27, 22, 28, 20: "1" is 17 + 1, and the "+" leaves no item.
    std::vector<Node> digits;
    for (char c : text) {
      int code;
      if (c == '-') {
        code = kCodeDigitMinus;
      } else if (c >= '0' && c <= '9') {
        code = kCodeDigitZero + (c - '0');
      } else if (c == '.') {
        code = kCodeDigitPoint;
      } else if (c == 'e' || c == 'E') {
        code = kCodeDigitExponent;
      } else if (c == '+') {
        continue;
      } else {
        Fail(pos, "'" + text + "' is not a number");
      }
      digits.push_back(Item(code));
    }
    return digits;
  }

  // The definition item: its data fields lead to the initial value, and its name is an entry among
  // the texts. The symbol's index is not set yet when this returns; it arrives through index_out
  // once the tree is laid out.
  Node VariableNode(const VariableDef& var, Symbol* symbol) {
    Node n = Item(VariableCode(var.type));
    auto [section, index] = InitialRecord(var);
    n.item.data_section = section;
    n.item.data_index = index;
    n.item.name_index = AddPlainText(var.name);
    if (symbol) n.index_out = &symbol->index;
    return n;
  }

  static std::string NumberText(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
  }

  // The size, index and step items come first among the children, then the members. The size is
  // kept as digit items, like a number constant, while index and step are REAL records that
  // default to 0. member_symbol supplies each member's symbol: global members were declared
  // earlier, local ones are declared by the call.
  Node ListNode(const ListDef& list, Symbol* group, const std::function<Symbol*(const VariableDef&)>& member_symbol) {
    Node n = Item(kCodeListGroup);
    if (!list.name.empty()) n.item.name_index = AddPlainText(list.name);
    Node size = Item(kCodeListSize);
    size.children = Digits(list.pos, list.size_text);
    // The size item stands for the list itself: ResolveReferences takes group->index for each code
    // other than those of index and step.
    size.index_out = &group->index;
    n.children.push_back(std::move(size));
    Node index = RealItem(kCodeListIndex, list.index.value_or(0.0));
    index.index_out = &group->index_item;
    n.children.push_back(std::move(index));
    Node step = RealItem(kCodeListStep, list.step.value_or(0.0));
    step.index_out = &group->step_item;
    n.children.push_back(std::move(step));
    for (const VariableDef& member : list.members) n.children.push_back(VariableNode(member, member_symbol(member)));
    return n;
  }

  // ---- LOCAL -----------------------------------------------------------------

  Symbol* LocalVariable(FunctionInfo* top, const VariableDef& var, Symbol* list) {
    Symbol* s = NewSymbol(Symbol::Kind::kVariable, var.name, var.pos);
    s->type = var.type;
    s->section = kSectionLocal;
    s->list = list;
    // The name goes into the scope of the enclosing global function even from inside a nested one,
    // so parameters, locals and nested locals of one function must all differ.
    Declare(top->locals, s);
    return s;
  }

  // Declares and builds in source order, in one pass. A nested function becomes an item among its
  // parent's locals, with its own locals as that item's children.
  void LocalDefinitions(FunctionInfo* fn, const std::vector<LocalDef>& defs, std::vector<Node>& children) {
    FunctionInfo* top = fn->top;
    for (const LocalDef& def : defs) {
      if (def.variable) {
        children.push_back(VariableNode(*def.variable, LocalVariable(top, *def.variable, nullptr)));
      } else if (def.list) {
        Symbol* group = NewSymbol(Symbol::Kind::kList, def.list->name, def.list->pos);
        group->section = kSectionLocal;
        Declare(top->locals, group);
        children.push_back(ListNode(*def.list, group, [&](const VariableDef& member) {
          return LocalVariable(top, member, group);
        }));
      } else if (def.function) {
        Symbol* s = NewSymbol(Symbol::Kind::kNested, def.function->name, def.function->pos);
        s->section = kSectionLocal;
        Declare(top->locals, s);
        // fn and top stay valid while functions_ grows, as it is a deque; the recursion below
        // relies on that.
        functions_.emplace_back();
        FunctionInfo* nested = &functions_.back();
        nested->def = def.function.get();
        nested->top = top;
        s->function = nested;
        fn->nested.push_back(nested);
        Node item = Item(kCodeFunction);
        item.item.data_section = kSectionProgram;
        item.item.name_index = AddPlainText(def.function->name);
        // The item's data_index stays open here: the body's position in PROGRAM is known only
        // after BuildBody, and Run fills it in through local_item.
        item.index_out = &nested->local_item;
        LocalDefinitions(nested, def.function->locals, item.children);
        children.push_back(std::move(item));
      }
    }
  }

  // Lays out one LOCAL tree: input group, output group, then the local definitions. Parameters and
  // the output are declared like other locals, so the body can read and assign them by name, and a
  // call can address them by name too.
  void BuildFunctionLocals(FunctionInfo* fn) {
    const FunctionDef& def = *fn->def;
    Node root = Item(kCodeFunction);
    root.item.data_section = kSectionProgram;
    root.index_out = &fn->local_item;
    Node inputs = Item(kCodeInputGroup);
    Node outputs = Item(kCodeOutputGroup);
    if (def.is_main) {
      // The editor's parameter groups of the main function.
      inputs.children.push_back(Item(kCodeCommandLine));
      outputs.children.push_back(Item(kCodeReturnCode));
    } else {
      root.item.name_index = AddPlainText(def.name);
      for (const VariableDef& param : def.params) {
        inputs.children.push_back(VariableNode(param, LocalVariable(fn, param, nullptr)));
      }
      if (def.output) outputs.children.push_back(VariableNode(*def.output, LocalVariable(fn, *def.output, nullptr)));
    }
    root.children.push_back(std::move(inputs));
    root.children.push_back(std::move(outputs));
    LocalDefinitions(fn, def.locals, root.children);
    LayRoot(out_.local, root);
  }

  // Notes which LOCAL item belongs to which body. local_item is copied here, so the LOCAL section
  // must be laid out already; the body's position is read from fn later, in Run, after
  // BuildProgramSection.
  void LinkBodies(FunctionInfo* fn) {
    pending_body_links_.emplace_back(fn->local_item, fn);
    for (FunctionInfo* nested : fn->nested) LinkBodies(nested);
  }

  void BuildLocalSection() {
    BuildFunctionLocals(main_);  // LOCAL record 0 is the main function
    for (const GlobalDef& def : program_.globals) {
      if (def.function) BuildFunctionLocals(function_of_[def.function.get()]);
    }
    // Nested functions have been appended to functions_ meanwhile. LinkBodies reaches them through
    // their parents, so only a function that is its own top starts here; otherwise they would be
    // linked twice.
    for (FunctionInfo& fn : functions_) {
      if (fn.top == &fn) LinkBodies(&fn);
    }
  }

  // ---- GLOBAL ----------------------------------------------------------------

  void BuildGlobalSection() {
    Node main = Item(kCodeFunction);
    main.item.data_section = kSectionLocal;
    // Index 0 holds because BuildLocalSection lays out the main function first.
    main.item.data_index = 0;
    main.item.name_index = program_.caption ? AddText(*program_.caption) : AddPlainText(DefaultCaption());
    LayRoot(out_.global, main);
    for (const GlobalDef& def : program_.globals) {
      if (def.variable) {
        Node n = VariableNode(*def.variable, global_symbols_[&*def.variable]);
        LayRoot(out_.global, n);
      } else if (def.list) {
        Node n = ListNode(*def.list, list_symbols_[&*def.list],
                          [&](const VariableDef& member) { return global_symbols_[&member]; });
        LayRoot(out_.global, n);
      } else if (def.function) {
        FunctionInfo* fn = function_of_[def.function.get()];
        Node n = Item(kCodeFunction);
        n.item.data_section = kSectionLocal;
        // Copies the position that laying out LOCAL stored, so this section cannot be built before
        // that one.
        n.item.data_index = fn->local_item;
        n.item.name_index = AddPlainText(def.function->name);
        // A call of the function refers to this GLOBAL item. A nested function has none and is
        // referred to by its LOCAL item.
        n.index_out = &globals_[def.function->name]->index;
        LayRoot(out_.global, n);
      }
    }
  }

  std::string DefaultCaption() const {
    // "demo/clock.src" gives "clock" and "a.b.src" gives "a.b". A name whose only dot comes first
    // is kept whole, as the test dot > 0 fails; cutting there would leave an empty caption.
    std::string name = program_.file_name;
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    return name;
  }

  // ---- PROGRAM ---------------------------------------------------------------

  void BuildBody(FunctionInfo* fn) {
    // The whole body is turned into nodes before any of it is checked, because Check needs
    // finished children with their types and labels. Reported errors do not stop the layout, so
    // the remaining functions are examined in the same run.
    Node root = Item(kCodeFunction);
    for (const ElementNode& e : fn->def->body) root.children.push_back(GuardedElement(e, fn, nullptr));
    for (const Node& child : root.children) Check(child, CodeType::kCommand, "the function body", "", true);
    // Taken before LayRoot, so it is the index of the root item. Nested bodies follow as roots of
    // their own.
    fn->program_root = static_cast<int>(out_.program.size());
    LayRoot(out_.program, root);
    for (FunctionInfo* nested : fn->nested) BuildBody(nested);
  }

  void BuildProgramSection() {
    BuildBody(main_);
    for (const GlobalDef& def : program_.globals) {
      if (def.function) BuildBody(function_of_[def.function.get()]);
    }
  }

  Symbol* Lookup(const std::string& name, FunctionInfo* fn) {
    // Locals win over globals. The search goes through fn->top because a nested function's own
    // locals map stays empty.
    auto local = fn->top->locals.find(name);
    if (local != fn->top->locals.end()) return local->second;
    auto global = globals_.find(name);
    if (global != globals_.end()) return global->second;
    return nullptr;
  }

  Node Reference(Symbol* s, int code) {
    Node n = Item(code);
    n.item.ref_section = s->section;
    // The definition's index is known only once its section is laid out: keep
    // the pending reference's number until then.
    n.item.ref_index = static_cast<int>(pending_refs_.size());
    pending_refs_.push_back({s, code});
    return n;
  }

  // Resolves one source element into an item with its subtree. callee is set when the element is
  // an argument of a call, and its name is then sought among the callee's variables. In f(x(y)), x
  // belongs to f, but y is looked up from fn again, because child_callee stays null for a
  // variable.
  Node Element(const ElementNode& e, FunctionInfo* fn, FunctionInfo* callee) {
    Node n;
    n.pos = e.pos;
    FunctionInfo* child_callee = nullptr;
    if (callee && e.kind != ElementNode::Kind::kName) {
      Fail(e.pos, "the children of a call of '" + callee->def->name + "' give its variables their values, as in x(1)");
    }
    switch (e.kind) {
      case ElementNode::Kind::kNumber:
        n = Item(kCodeNumber);
        n.children = Digits(e.pos, e.name);
        n.use = Node::Use::kConstant;
        n.types = Bit(CodeType::kNumber);
        n.label = "the number " + e.name;
        break;
      case ElementNode::Kind::kText:
        n = Item(kCodeTextConstant);
        // A text constant keeps its text in name_index, which is why a name attribute is refused
        // for it further down.
        n.item.name_index = AddText(e.text);
        n.use = Node::Use::kConstant;
        n.types = Bit(CodeType::kText);
        n.label = "a text constant";
        break;
      case ElementNode::Kind::kColor:
        n = Item(kCodeColor);
        n.item.icon_index = ColorIcon(e.pos, e.color);
        n.use = Node::Use::kConstant;
        n.types = Bit(CodeType::kNumber);
        n.label = "the colour #" + e.color;
        break;
      case ElementNode::Kind::kCode: {
        const FuncCodeInfo* info = FindFuncCode(e.code);
        if (!info) Fail(e.pos, "FuncCode " + std::to_string(e.code) + " is not an element");
        n = Builtin(*info);
        break;
      }
      case ElementNode::Kind::kListPart: {
        // Sprite parts are tried first; their names do not overlap with size, index and step.
        if (const SpriteProperty* property = FindSpriteProperty(e.part)) {
          Symbol* s = Lookup(e.name, fn);
          if (!s || s->kind != Symbol::Kind::kVariable || s->type != ValueType::kSprite) {
            Fail(e.pos, "'" + e.name + "' is not a sprite variable");
          }
          n = Reference(s, property->code);
          n.types = property->types;
          // Code 253 is the one property that cannot be assigned, so it is treated like a list's
          // size: a value that takes no operand.
          n.use = property->code == 253 ? Node::Use::kListSize : Node::Use::kAssignable;
          n.value_type = (property->types & Bit(CodeType::kLogic)) ? CodeType::kLogic : CodeType::kNumber;
          n.label = e.name + "." + e.part;
          break;
        }
        Symbol* s = Lookup(e.name, fn);
        // A member's name leads to its list as well: with x a member of list l, x.index and
        // l.index refer to the same item.
        if (s && s->kind == Symbol::Kind::kVariable && s->list) s = s->list;
        if (!s || s->kind != Symbol::Kind::kList) Fail(e.pos, "'" + e.name + "' is not a list or a list member");
        int code = e.part == "size" ? kCodeListSize : e.part == "index" ? kCodeListIndex : kCodeListStep;
        n = Reference(s, code);
        n.types = e.part == "size" ? Bit(CodeType::kNumber) : Bit(CodeType::kNumber) | Bit(CodeType::kCommand);
        n.use = e.part == "size" ? Node::Use::kListSize : Node::Use::kAssignable;
        n.value_type = CodeType::kNumber;
        n.label = e.name + "." + e.part;
        break;
      }
      case ElementNode::Kind::kName: {
        // Children of a call name the callee's variables first: they are its arguments.
        Symbol* s = nullptr;
        if (callee) {
          auto it = callee->locals.find(e.name);
          // Any single variable of the callee will do, not just a parameter; list elements are
          // refused below.
          if (it == callee->locals.end() || it->second->kind != Symbol::Kind::kVariable) {
            Fail(e.pos, "'" + e.name + "' is not a variable of '" + callee->def->name +
                            "'; the children of a call give the callee's variables their values, as in x(1)");
          }
          s = it->second;
          if (s->list) Fail(e.pos, "'" + e.name + "' is a list element; a call gives values only to single variables");
        }
        if (!s) s = Lookup(e.name, fn);
        if (s) {
          n = UseOf(s, e, child_callee);
        } else if (const FuncCodeInfo* info = FindElementByName(e.name)) {
          n = Builtin(*info);
        } else if (tiles_.count(e.name)) {
          Fail(e.pos, "'" + e.name + "' is a tile, which is data only; use an icon variable in expressions");
        } else {
          Fail(e.pos, "unknown name '" + e.name + "'" + Suggestion(e.name, fn));
        }
        break;
      }
    }
    // The cases above replace n as a whole, so position, switch and attributes are put on
    // afterwards. A switched-off element is still resolved and laid out, so an unknown name in it
    // is an error, but Check passes over it.
    n.pos = e.pos;
    n.switched_off = e.switched_off;
    if (e.switched_off) n.item.flags |= kItemSwitchedOff;
    if (e.name_attr) {
      if (e.kind == ElementNode::Kind::kText) Fail(e.name_attr->pos, "a text constant's name is its text");
      n.item.name_index = AddText(*e.name_attr);
    }
    if (e.icon_attr) n.item.icon_index = IconByName(e.icon_attr_pos, *e.icon_attr);
    if (!e.children.empty() && (e.kind == ElementNode::Kind::kNumber || e.kind == ElementNode::Kind::kColor ||
                                e.kind == ElementNode::Kind::kText)) {
      Fail(e.children[0].pos, "a constant has no children");
    }
    if (n.use == Node::Use::kFunction) n.callee = child_callee;
    for (const ElementNode& child : e.children) n.children.push_back(GuardedElement(child, fn, child_callee));
    return n;
  }

  // An element whose error is reported and which then stands as a
  // placeholder, so that the elements around it are still checked.
  Node GuardedElement(const ElementNode& e, FunctionInfo* fn, FunctionInfo* callee) {
    // Each child is guarded separately, so an error in one leaves its siblings and its parent
    // standing. Check returns at once on a kBad node, and CheckBuiltin stops counting operands
    // when it meets one, so a single mistake does not set off a string of others.
    try {
      return Element(e, fn, callee);
    } catch (const BuildError& error) {
      errors_.Add(error);
      Node bad;
      bad.pos = e.pos;
      bad.use = Node::Use::kBad;
      bad.types = 0xFFFF;
      return bad;
    }
  }

  std::string Suggestion(const std::string& name, FunctionInfo* fn) {
    std::vector<std::string> candidates;
    // Candidates are the table's elements and parameters and the names visible from fn, so the
    // proposal is a name that could stand here or nearby.
    for (const FuncCodeInfo& info : AllFuncCodes()) {
      if (info.IsElement() || info.IsParameter()) candidates.emplace_back(info.name);
    }
    for (const auto& [symbol_name, symbol] : fn->top->locals) candidates.push_back(symbol_name);
    for (const auto& [symbol_name, symbol] : globals_) candidates.push_back(symbol_name);
    std::optional<std::string> nearest = NearestName(name, candidates);
    if (!nearest) return "";
    std::string text = "; did you mean '" + *nearest + "'?";
    // Tells a table name from one of the program's own: Declare refuses names found in this table,
    // so a match here is an element or parameter, and its users or its form are added as help.
    if (const FuncCodeInfo* info = FindFuncCodeByName(*nearest)) {
      if (info->IsParameter() && !info->IsElement()) text += " (a parameter of " + ParameterUsers(info->code) + ")";
      if (!info->Layouts().empty()) text += " (" + ElementForm(*info, info->Layouts()[0]) + ")";
    }
    return text;
  }

  Node Builtin(const FuncCodeInfo& info) {
    Node n = Item(info.code);
    n.builtin = true;
    n.label = "'" + std::string(info.name) + "'";
    // Collects the contexts of all layouts, so Check can turn an element away with one mask test
    // before CheckBuiltin picks the layout for the context.
    for (const FuncLayout& layout : info.Layouts()) n.types |= Bit(layout.context);
    return n;
  }

  Node UseOf(Symbol* s, const ElementNode& e, FunctionInfo*& child_callee) {
    Node n;
    switch (s->kind) {
      case Symbol::Kind::kVariable:
        n = Reference(s, VariableCode(s->type));
        // kCommand is added because a variable used as a command is an assignment: x(1) sets x,
        // while x as an operand reads it.
        n.types = Bit(ContextOf(s->type)) | Bit(CodeType::kCommand);
        n.use = Node::Use::kVariable;
        n.value_type = ContextOf(s->type);
        n.label = std::string(ValueTypeName(s->type)) + " variable '" + s->name + "'";
        break;
      case Symbol::Kind::kList:
        // Fail does not return, so this case does not run into the next.
        Fail(e.pos, "'" + s->name + "' is a list; use " + s->name + ".size, .index or .step, or a member's name");
      case Symbol::Kind::kFunction:
        n = Reference(s, kCodeFunction);
        n.types = Bit(CodeType::kCommand);
        n.use = Node::Use::kFunction;
        // A function without an output can only be called as a command; one with an output can
        // also stand where its value is wanted.
        if (s->function->output) n.types |= Bit(ContextOf(*s->function->output));
        n.label = "function '" + s->name + "'";
        // Tells Element to resolve the children of this use among the function's own variables.
        child_callee = s->function;
        break;
      case Symbol::Kind::kNested:
        n = Reference(s, kCodeFunction);
        n.types = Bit(CodeType::kCommand);
        n.label = "nested function '" + s->name + "'";
        n.use = Node::Use::kNested;
        if (!e.children.empty()) Fail(e.children[0].pos, "a nested function takes no arguments");
        break;
    }
    return n;
  }

  // ---- checks ------------------------------------------------------------------
  //
  // Each element is checked against the table in the context its parent gives
  // it: everything the runtime would silently drop or ignore is an error here.

  static std::string WithForm(const std::string& form) { return form.empty() ? "" : "; the form is " + form; }

  // Checks a finished node in the context its parent gives it, and then its children. where and
  // form only word the messages. in_list says that the parent takes several items, the one place
  // where a group may stand. Switched-off elements and placeholders pass unchecked, with all that
  // is below them.
  void Check(const Node& n, CodeType context, const std::string& where, const std::string& form, bool in_list) {
    if (n.use == Node::Use::kBad || n.switched_off) return;
    if (n.use == Node::Use::kBuiltin && n.item.func_code == kCodeGroup) {
      if (!in_list) {
        Report(n.pos, "a group stands among commands or operands of a list; " + where + " takes one " +
                          std::string(CodeTypeName(context)) + " value" + WithForm(form));
        return;
      }
      // A group is transparent: its members are checked as if they stood in its place.
      for (const Node& child : n.children) Check(child, context, where, form, true);
      return;
    }
    // No common bit means a value of the wrong kind, a value where a command belongs, or a command
    // where a value belongs.
    if (!(n.types & Bit(context))) {
      std::string message = context == CodeType::kCommand
                                ? where + " holds commands; " + n.label + " gives " + DescribeTypes(n.types)
                                : where + " takes a " + std::string(CodeTypeName(context)) + " value; " + n.label +
                                      " gives " + DescribeTypes(n.types);
      const FuncCodeInfo* info = n.use == Node::Use::kBuiltin ? FindFuncCode(n.item.func_code) : nullptr;
      if (info && info->IsParameter() && !info->IsElement()) {
        message += " (it is a named parameter of " + ParameterUsers(info->code) + ")";
      } else if (context == CodeType::kCommand && info && n.types == Bit(CodeType::kLogic)) {
        // Actions such as create_file answer whether they worked, and run only as values.
        message += ": use what it gives, in if_cond or a logical variable";
      }
      Report(n.pos, message + WithForm(form));
      // Its own operands are still checked, in the first context it has.
      if (n.use == Node::Use::kBuiltin && info && !info->Layouts().empty()) {
        CheckBuiltin(n, info->Layouts()[info->Layouts().size() > 1 ? 1 : 0].context);
      }
      return;
    }
    switch (n.use) {
      case Node::Use::kVariable:
      case Node::Use::kAssignable:
        if (context == CodeType::kCommand) {
          if (n.children.empty()) {
            Report(n.pos, "assigning " + n.label + " needs a value, as in NAME(" +
                              std::string(CodeTypeName(n.value_type)) + ")");
          } else {
            // Extra values are reported here, and the first one is checked in any case.
            TooMany(n, 1, "assigning " + n.label + " takes one value");
            Check(n.children[0], n.value_type, "assigning " + n.label, "", false);
          }
        } else {
          TooMany(n, 0, "reading " + n.label + " takes no operand (a value is assigned by a command)");
        }
        return;
      case Node::Use::kListSize:
      case Node::Use::kNested:
        TooMany(n, 0, n.label + " takes no operand");
        return;
      case Node::Use::kFunction:
        for (const Node& argument : n.children) {
          // Element lets only variables of the callee through as arguments, so any other use here
          // is a placeholder whose error has been reported already.
          if (argument.use != Node::Use::kVariable) continue;
          if (argument.children.empty()) {
            Report(argument.pos, "the argument " + argument.label + " of " + n.label + " needs its value, as in NAME(" +
                                     std::string(CodeTypeName(argument.value_type)) + ")");
            continue;
          }
          TooMany(argument, 1, "the argument " + argument.label + " takes one value");
          Check(argument.children[0], argument.value_type, "the argument " + argument.label + " of " + n.label, "",
                false);
        }
        return;
      case Node::Use::kConstant:
      case Node::Use::kBad:
        return;
      case Node::Use::kBuiltin:
        CheckBuiltin(n, context);
        return;
    }
  }

  // Reports the children past the first `allowed`.
  void TooMany(const Node& n, size_t allowed, const std::string& message) {
    // One report for the first surplus child, however many follow it.
    if (n.children.size() > allowed) Report(n.children[allowed].pos, "too many operands: " + message);
  }

  std::string ParameterUsers(int code) const {
    std::string users;
    for (const FuncCodeInfo& info : AllFuncCodes()) {
      bool uses = false;
      for (const FuncLayout& layout : info.Layouts()) uses = uses || FindParameter(layout, code);
      if (!uses) continue;
      if (!users.empty()) users += ", ";
      users += "'" + std::string(info.name) + "'";
    }
    return users.empty() ? "no element" : users;
  }

  // True for a code that can only be a named parameter. One that is also an element counts among
  // the operands of its parent, and so does a structure code.
  static bool IsParameterNode(const Node& n) {
    if (n.use != Node::Use::kBuiltin) return false;
    const FuncCodeInfo* info = FindFuncCode(n.item.func_code);
    return info && info->IsParameter() && !info->IsElement() && !info->IsStructure();
  }

  // Sorts the children into named parameters, which are checked at once, and operands, which are
  // gathered so that the layout's kind can judge their number afterwards. context picks the
  // layout, since an element may take different operands as a command and as a value.
  void CheckBuiltin(const Node& n, CodeType context) {
    const FuncCodeInfo* info = FindFuncCode(n.item.func_code);
    if (!info) return;
    const FuncLayout* layout = info->LayoutIn(context);
    if (!layout) return;
    const std::string name = "'" + std::string(info->name) + "'";
    const std::string form = ElementForm(*info, *layout);
    std::vector<const Node*> operands;
    std::vector<int> seen_parameters;
    bool has_bad = false;
    for (const Node& child : n.children) {
      if (!IsParameterNode(child)) {
        if (child.use == Node::Use::kBad) {
          // Reported already; whether it was meant as an operand is unknown.
          has_bad = true;
        } else if (!child.switched_off) {
          // Switched-off children are not counted, so an element whose only operand is switched
          // off is still told that it needs one.
          operands.push_back(&child);
        }
        continue;
      }
      const FuncParameter* parameter = FindParameter(*layout, child.item.func_code);
      if (!parameter) {
        std::vector<std::string> names;
        for (const FuncParameter& p : layout->Parameters()) names.emplace_back(FindFuncCode(p.code)->name);
        std::string message = child.label + " is not a parameter of " + name;
        if (std::optional<std::string> nearest = NearestName(FindFuncCode(child.item.func_code)->name, names)) {
          message += "; did you mean '" + *nearest + "'?";
        }
        Report(child.pos, message + WithForm(form));
        continue;
      }
      if (std::find(seen_parameters.begin(), seen_parameters.end(), parameter->code) != seen_parameters.end()) {
        Report(child.pos, "a second " + child.label + " of " + name + "; only the first counts");
        continue;
      }
      // Parameters are matched by code, so the order in which they are written does not matter.
      seen_parameters.push_back(parameter->code);
      const std::string what = child.label + " of " + name;
      // A parameter of type kCommand holds a list of commands, which may be empty; any other takes
      // exactly one value.
      if (parameter->type == CodeType::kCommand) {
        for (const Node& command : child.children) Check(command, CodeType::kCommand, what, "", true);
      } else if (child.children.empty()) {
        Report(child.pos, what + " needs a value: " + ParameterForm(*parameter));
      } else {
        TooMany(child, 1, child.label + " takes one value: " + ParameterForm(*parameter));
        Check(child.children[0], parameter->type, what, ParameterForm(*parameter), false);
      }
    }
    const std::string operand_of = "the operand of " + name;
    // With a placeholder among the children the number of operands is uncertain, so the counts
    // below are skipped and only the operands that could be built are checked. They are checked as
    // list items, so that a group among them raises no extra error.
    if (has_bad) {
      for (const Node* operand : operands) Check(*operand, layout->operand_type, operand_of, form, true);
      return;
    }
    switch (layout->kind) {
      case LayoutKind::kNone:
      case LayoutKind::kConstant:
      case LayoutKind::kColorConstant:
        if (!operands.empty()) {
          Report(operands[0]->pos, "too many operands: " + name + " takes none" +
                                       (layout->parameter_count > 0 ? ", only named parameters" : "") + WithForm(form));
        }
        return;
      case LayoutKind::kOperand:
        if (operands.empty()) {
          Report(n.pos, name + " needs an operand" + WithForm(form));
          return;
        }
        if (operands.size() > 1) Report(operands[1]->pos, "too many operands: " + name + " takes one" + WithForm(form));
        // Checked even when there are too many, so a wrong first operand shows up in the same run.
        Check(*operands[0], layout->operand_type, operand_of, form, false);
        return;
      case LayoutKind::kOptionalOperand:
        if (operands.size() > 1) {
          Report(operands[1]->pos, "too many operands: " + name + " takes at most one" + WithForm(form));
        }
        if (!operands.empty()) Check(*operands[0], layout->operand_type, operand_of, form, false);
        return;
      case LayoutKind::kOperandList:
        if (operands.empty()) {
          Report(n.pos, name + " needs at least one operand" + WithForm(form));
          return;
        }
        for (const Node* operand : operands) Check(*operand, layout->operand_type, "an operand of " + name, form, true);
        return;
      case LayoutKind::kVariableRead:
      case LayoutKind::kVariableAssign:
      case LayoutKind::kCall:
        Report(n.pos, name + " is written as the name of a variable or a function");
        return;
      case LayoutKind::kCase:
        // The selector and the values may be of any comparable type; the
        // branches hold commands.
        for (const Node& part : n.children) {
          // The commands sit one level further down, inside the parts with code 13 or 15; other
          // children are passed over.
          if (part.use != Node::Use::kBuiltin || (part.item.func_code != 13 && part.item.func_code != 15)) continue;
          for (const Node& command : part.children) {
            if (command.use == Node::Use::kBuiltin && command.item.func_code == 14) continue;
            Check(command, CodeType::kCommand, "a branch of 'case'", "", true);
          }
        }
        return;
      case LayoutKind::kTextNumber:
        return;
    }
  }

  // ---- IMPORT and references -------------------------------------------------

  void FillImports() {
    ResolveReferences(out_.global);
    ResolveReferences(out_.local);
    ResolveReferences(out_.program);
    // One import per function code, numbered by first use in the order GLOBAL, LOCAL, PROGRAM. If
    // the first three items with ref_section 0 have the codes 16, 17 and 16, they get the imports
    // 0, 1 and 0.
    std::map<int, int> import_of;
    for (std::vector<ProgramItem>* section : {&out_.global, &out_.local, &out_.program}) {
      for (ProgramItem& item : *section) {
        if (item.ref_section != 0) continue;
        auto it = import_of.find(item.func_code);
        if (it == import_of.end()) {
          const FuncCodeInfo* info = FindFuncCode(item.func_code);
          out_.imports.push_back(info ? std::string(info->name) : "code_" + std::to_string(item.func_code));
          it = import_of.emplace(item.func_code, static_cast<int>(out_.imports.size() - 1)).first;
        }
        item.ref_index = it->second;
      }
    }
  }

  // Items that use a definition carry their pending reference's number in
  // ref_index until every section is laid out.
  void ResolveReferences(std::vector<ProgramItem>& section) {
    // Must run once per section: ref_index is read as a pending number and overwritten with the
    // definition's index, so a second pass would take an index for a pending number.
    for (ProgramItem& item : section) {
      if (item.ref_section == 0) continue;
      const PendingRef& ref = pending_refs_.at(static_cast<size_t>(item.ref_index));
      Symbol* s = ref.symbol;
      // A nested function's position is kept in its FunctionInfo and not in the symbol, whose
      // index stays -1.
      int index = s->kind == Symbol::Kind::kNested ? s->function->local_item : s->index;
      if (ref.code == kCodeListIndex) index = s->index_item;
      if (ref.code == kCodeListStep) index = s->step_item;
      item.ref_index = index;
    }
  }

  // A use that waits for its definition's index. The code is kept because a list's symbol stands
  // for three items, and only the code tells size, index and step apart.
  struct PendingRef {
    Symbol* symbol;
    int code;
  };

  const ProgramSource& program_;
  AssetLoader assets_;
  ContainerSections out_;
  std::vector<LanguageSetting> languages_;
  std::vector<TextEntry> texts_;
  std::deque<Symbol> symbols_;
  std::deque<FunctionInfo> functions_;
  FunctionInfo* main_ = nullptr;
  std::map<std::string, Symbol*> globals_;
  std::map<std::string, Symbol*> tiles_;
  // This map and the next three are keyed by the address of the definition in the source, which
  // works for unnamed definitions too.
  std::map<const VariableDef*, Symbol*> global_symbols_;
  std::map<const ListDef*, Symbol*> list_symbols_;
  std::map<const FunctionDef*, FunctionInfo*> function_of_;
  std::map<const VariableDef*, int> icon_records_;
  std::map<std::string, int> icon_names_;
  std::map<uint8_t, int> color_icons_;
  std::vector<std::pair<int, FunctionInfo*>> pending_body_links_;
  // Only grows while the bodies are built: an entry's position is the number that Reference stored
  // in ref_index.
  std::vector<PendingRef> pending_refs_;
  ErrorList errors_;
};

}  // namespace

// Either the finished sections come back or the errors are thrown; no partial result leaves this
// function.
ContainerSections AssembleProgram(const ProgramSource& program) { return Assembler(program).Run(); }

}  // namespace kolvo::builder
