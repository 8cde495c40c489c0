#pragma once
// The parsed program source: settings, definitions, functions and element
// trees, with the source position of everything that can be wrong.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/builder/build_error.h"

namespace kolvo::builder {

enum class ValueType { kNumber, kLogical, kText, kIcon, kPicture, kMap, kSprite, kSound, kMusic };

// A text as written: the untranslated text and the translations by language tag.
struct TextLiteral {
  SourcePos pos;
  std::string text;  // UTF-8; goes into the first language block
  struct Translation {
    SourcePos pos;
    std::string tag;
    std::string text;
  };
  std::vector<Translation> translations;
};

// A rectangle of a PNG file (the whole file when `has_rect` is false).
struct ImageSource {
  SourcePos pos;
  std::string path;  // as written, relative to the source file
  bool has_rect = false;
  int x = 0, y = 0, width = 0, height = 0;  // pixels, from the image's top-left
};

// A map cell: an icon by name ("_" for none) and its parameter.
struct MapCellSource {
  SourcePos pos;
  std::string icon;
  int64_t parameter = 0;
};

struct MapSource {
  SourcePos pos;
  int width = 0, height = 0;
  std::vector<MapCellSource> cells;  // as written: top row first
};

struct SpriteSource {
  SourcePos pos;
  int64_t phases = 1, directions = 1, rest = 1;
  int64_t delay = 55, level = 1000;
  double steps = 8.0;
  std::optional<ImageSource> sheet;      // phases across, directions down
  std::vector<ImageSource> pictures;     // in index order: phase + direction * phases
  int width = 0, height = 0;             // cell size of a sheet (0: from the sheet)
};

struct VariableDef {
  SourcePos pos;
  ValueType type = ValueType::kNumber;
  std::string name;
  bool has_initial = false;
  double number = 0;
  bool logical = false;
  TextLiteral text;
  ImageSource image;  // icon, picture
  MapSource map;
  SpriteSource sprite;
  SourcePos asset_pos;
  std::string asset_path;  // sound (WAV) or music (MIDI)
  bool any_sound_file = false;  // a sound from any file the decoder reads, not only WAVE
};

struct ListDef {
  SourcePos pos;
  std::string name;  // may be empty
  std::string size_text = "1";  // the size as written (number constant digits)
  std::optional<double> index;
  std::optional<double> step;
  std::vector<VariableDef> members;
};

struct ElementNode {
  enum class Kind {
    kName,      // an element, a variable or a function, by name
    kCode,      // an element by FuncCode number
    kNumber,    // a number constant written as a number
    kText,      // a text constant
    kColor,     // a colour constant
    kListPart,  // name.size, name.index, name.step
  };
  SourcePos pos;
  Kind kind = Kind::kName;
  std::string name;        // kName, kListPart (the list or member); kNumber: as written
  std::string part;        // kListPart: "size", "index" or "step"
  int code = -1;           // kCode
  TextLiteral text;        // kText
  std::string color;       // kColor: six hex digits, "transparent" or "shadow"
  bool switched_off = false;
  std::optional<TextLiteral> name_attr;  // [name "..."]
  std::optional<std::string> icon_attr;  // [icon NAME]
  SourcePos icon_attr_pos;
  std::vector<ElementNode> children;
};

struct FunctionDef;

// One entry of a function's local definitions, in source order.
struct LocalDef {
  std::optional<VariableDef> variable;
  std::optional<ListDef> list;
  std::shared_ptr<FunctionDef> function;  // nested function
};

struct FunctionDef {
  SourcePos pos;
  std::string name;
  bool is_main = false;
  bool nested = false;
  std::vector<VariableDef> params;
  std::optional<VariableDef> output;
  std::vector<LocalDef> locals;
  std::vector<ElementNode> body;
};

// An icon that is only data: a map cell, an element icon.
struct TileDef {
  SourcePos pos;
  std::string name;
  ImageSource image;
};

struct GlobalDef {
  std::optional<VariableDef> variable;
  std::optional<ListDef> list;
  std::shared_ptr<FunctionDef> function;
  std::optional<TileDef> tile;
};

struct LanguageSetting {
  SourcePos pos;
  std::string tag;
  uint32_t language_id = 9;
  uint32_t code_page = 1252;
};

struct ProgramSource {
  std::string file_name;  // for messages
  std::string base_dir;   // assets are relative to it
  std::optional<TextLiteral> caption;
  std::vector<LanguageSetting> languages;  // empty: English, 1252
  bool scrambled = false;
  std::vector<GlobalDef> globals;  // in source order
  std::shared_ptr<FunctionDef> main;
};

const char* ValueTypeName(ValueType type);

}  // namespace kolvo::builder
