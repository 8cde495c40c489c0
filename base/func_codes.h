#pragma once
// The one table of function codes: for every FuncCode of a program tree, its
// element name, the compile contexts that accept it, and in each context the
// layout the compiler emits (operands and named parameters with their
// defaults). The program builder names elements and checks parameters from it,
// the compiler reads contexts and layouts from it; nobody keeps a second copy.
// Plain constant data: nothing is allocated, the name index is built at
// compile time.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kolvo {

// What a piece of code yields. As a context it names the compile function that
// handles an element (command, or an expression of one of the nine value
// types); as an operand or parameter type it names the compile function that
// compiles the child, where kCommand means a command block.
enum class CodeType : uint8_t {
  kCommand,
  kNumber,
  kLogic,
  kText,
  kIcon,
  kPicture,
  kMap,
  kSprite,
  kSound,
  kMusic,
};
constexpr int kCodeTypeCount = 10;

// 'C', 'N', 'L', 'T', 'I', 'P', 'M', 'S', 'W', 'U'.
char CodeTypeLetter(CodeType type);
std::optional<CodeType> CodeTypeFromLetter(char letter);
// "command", "number", "logic", "text", "icon", "picture", "map", "sprite",
// "sound", "music".
std::string_view CodeTypeName(CodeType type);

// The shape of the code that follows an element's own item.
enum class LayoutKind : uint8_t {
  kNone,             // ()         no operand
  kOperand,          // (X)        the first child, compiled as X; required
  kOptionalOperand,  // opt(X)     with the first child if it compiles as X
  kOperandList,      // (n x X)    all children as one operand list
  kVariableRead,     // var        one of the four variable reads
  kVariableAssign,   // var <-(X)  one of the four assignments, then (X)
  kCall,             // call       a call of a program function
  kConstant,         // const v    a number constant of fixed value
  kTextNumber,       // the number constant read from digit children or name
  kColorConstant,    // the colour of the centre pixel of the item's icon
  kCase,             // the case statement's branches
};

// A named parameter: the child whose FuncCode is `code` supplies the value
// (the compiler searches with key code + kParameterKeyOffset).
constexpr int kParameterKeyOffset = 20000;

struct FuncParameter {
  int16_t code;
  CodeType type;  // kCommand: a command block
  // kNumber: the default number; kLogic: 1 true, 0 false; other types use
  // their type's default value and ignore this.
  double default_value;

  constexpr int Key() const { return code + kParameterKeyOffset; }
  constexpr bool DefaultLogic() const { return default_value != 0; }
};

struct FuncLayout {
  CodeType context;
  LayoutKind kind;
  // The operand's type for kOperand, kOptionalOperand, kOperandList and
  // kVariableAssign; equal to `context` otherwise.
  CodeType operand_type;
  double constant;  // the value of kConstant
  const FuncParameter* parameters;  // in evaluation order
  uint8_t parameter_count;

  constexpr std::span<const FuncParameter> Parameters() const {
    return {parameters, parameter_count};
  }
  constexpr bool HasOperand() const {
    return kind == LayoutKind::kOperand || kind == LayoutKind::kOptionalOperand ||
           kind == LayoutKind::kOperandList || kind == LayoutKind::kVariableAssign;
  }
};

// Roles of a code; an entry may have several.
enum FuncRole : uint8_t {
  kFuncElement = 1,    // compiled in at least one context
  kFuncParameter = 2,  // the FuncCode of a named parameter of some element
  kFuncStructure = 4,  // a tree part read by the loader or compiler, not compiled
                       // itself: groups, digit signs, parameter groups, list groups
};

struct FuncCodeInfo {
  int16_t code;
  std::string_view name;  // unique over the table
  uint8_t roles;          // FuncRole bits
  const FuncLayout* layouts;  // one per accepted context, in CodeType order
  uint8_t layout_count;

  constexpr std::span<const FuncLayout> Layouts() const { return {layouts, layout_count}; }
  constexpr bool IsElement() const { return (roles & kFuncElement) != 0; }
  constexpr bool IsParameter() const { return (roles & kFuncParameter) != 0; }
  constexpr bool IsStructure() const { return (roles & kFuncStructure) != 0; }
  // The layout in `context`, or null when the code is not accepted there.
  constexpr const FuncLayout* LayoutIn(CodeType context) const {
    for (const FuncLayout& layout : Layouts()) {
      if (layout.context == context) return &layout;
    }
    return nullptr;
  }
};

// Number of codes compiled in some context.
constexpr int kElementFuncCodeCount = 551;

// Every entry, sorted by code.
std::span<const FuncCodeInfo> AllFuncCodes();

// Null when the code has no entry.
const FuncCodeInfo* FindFuncCode(int code);
const FuncCodeInfo* FindFuncCodeByName(std::string_view name);

// The layout of `code` in `context`, null when it is not accepted there.
const FuncLayout* FindFuncLayout(int code, CodeType context);
bool IsAcceptedIn(int code, CodeType context);

// The named parameter with FuncCode `parameter_code` of a layout, or null.
const FuncParameter* FindParameter(const FuncLayout& layout, int parameter_code);

// What the code does (an element) or supplies (a parameter, with its unit),
// in one line; empty for a code without an entry.
std::string_view FuncCodeDescription(int code);

namespace detail {
// Positions in AllFuncCodes() in the order of their names; built with the table.
std::span<const uint16_t> FuncCodeNameOrder();
}  // namespace detail

}  // namespace kolvo
