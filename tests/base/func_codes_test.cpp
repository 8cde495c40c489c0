/*
 * Checks the table of function codes from two sides: rules that all entries must keep, and exact
 * expectations for chosen codes. The rule tests walk AllFuncCodes() and send each entry, layout
 * and parameter back through the lookup functions, comparing addresses so that a lookup must
 * return the table's own object. The exact tests look an entry up by code or name and compare its
 * flags, constants or layouts, the layouts as short text made by the two Describe overloads. The
 * tests just read the table and share no changing state, so their order does not matter.
 */
#include "base/func_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace kolvo {
namespace {

// Whole numbers below 1e12 in size print as plain digits, so 16777215 stays "16777215" and -1
// stays "-1". Other values get 17 significant digits, enough to tell two different doubles apart;
// 0.5 still prints as "0.5".
std::string FormatNumber(double value) {
  char buffer[64];
  // The size limit bounds the length of the "%.0f" form at 12 digits and a sign. Infinity equals
  // its own floor but fails the limit, so it takes the "%.17g" branch.
  if (value == std::floor(value) && std::fabs(value) < 1e12) {
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
  }
  // The array converts to a std::string here, so the characters are copied before the buffer goes
  // out of scope.
  return buffer;
}

// Renders one layout in the usual layout notation, so that expectations read
// like the element reference.
std::string Describe(const FuncLayout& layout) {
  // The constructor takes a count and a character, giving a one-letter string such as "C" for a
  // command context.
  std::string out(1, CodeTypeLetter(layout.context));
  out += ": ";
  // Fetched for all kinds, though just the kinds that take an operand print it.
  const char operand = CodeTypeLetter(layout.operand_type);
  switch (layout.kind) {
    case LayoutKind::kNone: out += "()"; break;
    // The leading std::string matters: adding a char to a bare literal would move the pointer
    // instead of appending the letter.
    case LayoutKind::kOperand: out += std::string("(") + operand + ")"; break;
    case LayoutKind::kOptionalOperand: out += std::string("opt(") + operand + ")"; break;
    case LayoutKind::kOperandList: out += std::string("(n*") + operand + ")"; break;
    case LayoutKind::kVariableRead: out += "var"; break;
    case LayoutKind::kVariableAssign: out += std::string("var<-(") + operand + ")"; break;
    case LayoutKind::kCall: out += "call"; break;
    // This is the one kind that prints its value, as in "N: const 27". Text and colour constants
    // print a fixed word, so a spot check does not pin their content.
    case LayoutKind::kConstant: out += "const " + FormatNumber(layout.constant); break;
    case LayoutKind::kTextNumber: out += "const text"; break;
    case LayoutKind::kColorConstant: out += "const colour"; break;
    case LayoutKind::kCase: out += "case"; break;
  }
  // Parameters follow whatever the kind printed. Without them the brackets are left out, which is
  // why a plain command reads "C: ()".
  if (layout.parameter_count > 0) {
    out += " [";
    bool first = true;
    for (const FuncParameter& parameter : layout.Parameters()) {
      if (!first) out += ", ";
      first = false;
      out += std::to_string(parameter.code);
      switch (parameter.type) {
        case CodeType::kNumber: out += "=" + FormatNumber(parameter.default_value); break;
        // A logic default is kept as a number in default_value; DefaultLogic() turns it into the
        // word printed here.
        case CodeType::kLogic: out += parameter.DefaultLogic() ? "=true" : "=false"; break;
        case CodeType::kCommand: out += ":block"; break;
        // The remaining types have no default in the notation and show their letter instead, as in
        // "292:T".
        default: out += std::string(":") + CodeTypeLetter(parameter.type); break;
      }
    }
    out += "]";
  }
  return out;
}

// Joins the layouts in table order, for example "C: var<-(N); N: var", so a spot check also pins
// the order of contexts. An entry without layouts gives an empty string.
std::string Describe(const FuncCodeInfo& info) {
  std::string out;
  for (const FuncLayout& layout : info.Layouts()) {
    if (!out.empty()) out += "; ";
    out += Describe(layout);
  }
  return out;
}

// The order is part of the data: the round-trip test at the end walks this array in step with the
// letters "CNLTIPMSWU" up to kCodeTypeCount. A new type has to be added to both at the same
// position.
constexpr CodeType kAllTypes[] = {CodeType::kCommand, CodeType::kNumber, CodeType::kLogic,
                                  CodeType::kText,    CodeType::kIcon,   CodeType::kPicture,
                                  CodeType::kMap,     CodeType::kSprite, CodeType::kSound,
                                  CodeType::kMusic};

TEST(FuncCodeTable, EntriesAreSortedNamedAndFoundBothWays) {
  std::set<std::string> names;
  // Starts below code 0, which is a real entry, so the first comparison passes.
  int previous_code = -1;
  for (const FuncCodeInfo& info : AllFuncCodes()) {
    SCOPED_TRACE(info.code);
    // Strictly greater, so a duplicate code fails as well as a wrong order.
    EXPECT_GT(info.code, previous_code);
    previous_code = info.code;

    ASSERT_FALSE(info.name.empty());
    for (char c : info.name) {
      // Bytes above 127 fail whether char is signed or not: as negative values they miss the first
      // bound, as positive ones the second.
      EXPECT_TRUE(c > ' ' && c < 127) << "name " << info.name << " is not one plain token";
    }
    EXPECT_TRUE(names.insert(std::string(info.name)).second) << "duplicate name " << info.name;

    // Comparing addresses shows that both lookups reach this very entry, not one with equal
    // content.
    EXPECT_EQ(FindFuncCode(info.code), &info);
    EXPECT_EQ(FindFuncCodeByName(info.name), &info);
  }
}

TEST(FuncCodeTable, LayoutsAreWellFormed) {
  int elements = 0;
  for (const FuncCodeInfo& info : AllFuncCodes()) {
    SCOPED_TRACE(info.code);
    // Being an element and having layouts are the same fact stored twice, so the two must agree.
    EXPECT_EQ(info.IsElement(), info.layout_count > 0);
    EXPECT_NE(info.roles, 0);
    if (info.IsElement()) ++elements;
    int previous_context = -1;
    for (const FuncLayout& layout : info.Layouts()) {
      // One layout per context, in context order, each reachable by lookup.
      EXPECT_GT(static_cast<int>(layout.context), previous_context);
      previous_context = static_cast<int>(layout.context);
      EXPECT_EQ(info.LayoutIn(layout.context), &layout);
      EXPECT_EQ(FindFuncLayout(info.code, layout.context), &layout);
      EXPECT_TRUE(IsAcceptedIn(info.code, layout.context));
      if (!layout.HasOperand()) {
        // A layout without an operand repeats its own context as the operand type, so the field
        // holds a defined value for all kinds.
        EXPECT_EQ(layout.operand_type, layout.context);
      }
      // A variable assignment stores a value of the variable's own type, which
      // is the type the same code reads in its value context.
      if (layout.kind == LayoutKind::kVariableAssign) {
        // For code 43, "C: var<-(N); N: var", the operand type N leads to the layout in context N,
        // and that one has to be the read.
        const FuncLayout* read = info.LayoutIn(layout.operand_type);
        // Stops the test before the pointer is used on the next line.
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->kind, LayoutKind::kVariableRead);
      }
    }
    // The loop above proves acceptance where a layout exists. This one runs through all ten types
    // and so also proves refusal where none does.
    for (CodeType type : kAllTypes) {
      EXPECT_EQ(IsAcceptedIn(info.code, type), info.LayoutIn(type) != nullptr);
    }
  }
  EXPECT_EQ(elements, kElementFuncCodeCount);
}

TEST(FuncCodeTable, ParameterKeysAreEntriesOfTheirOwn) {
  // Gathers the keys of the whole table for the second pass. A key may recur in different layouts,
  // so duplicates are looked for in the per-layout set instead.
  std::set<int> keys;
  for (const FuncCodeInfo& info : AllFuncCodes()) {
    for (const FuncLayout& layout : info.Layouts()) {
      std::set<int> in_layout;
      for (const FuncParameter& parameter : layout.Parameters()) {
        SCOPED_TRACE(std::to_string(info.code) + " key " + std::to_string(parameter.code));
        EXPECT_TRUE(in_layout.insert(parameter.code).second) << "key listed twice";
        keys.insert(parameter.code);
        // A key is the parameter's code moved up by 20000: code 303 has key 20303.
        EXPECT_EQ(parameter.Key(), parameter.code + 20000);
        EXPECT_EQ(FindParameter(layout, parameter.code), &parameter);
        const FuncCodeInfo* key = FindFuncCode(parameter.code);
        ASSERT_NE(key, nullptr);
        EXPECT_TRUE(key->IsParameter());
        EXPECT_FALSE(key->IsElement());
        // The default is a double, so anything other than exactly 0 or 1 would have no clear logic
        // meaning.
        if (parameter.type == CodeType::kLogic) {
          EXPECT_TRUE(parameter.default_value == 0 || parameter.default_value == 1);
        }
      }
    }
  }
  // And the parameter flag is set on exactly those codes.
  for (const FuncCodeInfo& info : AllFuncCodes()) {
    // Needs the complete key set, hence a pass of its own. It works both ways: a listed key
    // without the flag fails, and so does a flagged code that no layout lists.
    EXPECT_EQ(info.IsParameter(), keys.count(info.code) == 1) << info.code;
  }
}

// The layouts field is written in the notation of Describe and must match it character for
// character.
struct SpotCheck {
  int code;
  const char* name;
  const char* layouts;
};

// Taken by hand from the element reference.
constexpr SpotCheck kSpotChecks[] = {
    {0, "icon_variable", "I: var"},
    {2, "if", "C: () [3=true, 4:block, 5:block]"},
    {6, "while", "C: () [7=false, 8:block]"},
    {9, "loop_exit", "C: ()"},
    {11, "case", "C: case"},
    {16, "num", "N: const text"},
    {17, "digit_0", "N: const 0"},
    {34, "<", "L: (n*N)"},
    {38, "not", "L: (L)"},
    {40, "subtract", "N: (n*N)"},
    {43, "real", "C: var<-(N); N: var"},
    {47, "function",
     "C: call; N: call; L: call; T: call; I: call; P: call; M: call; S: call; W: call; U: call"},
    {72, "quick", "C: (L); L: ()"},
    {104, "random", "N: opt(N)"},
    {122, "wait", "C: opt(N)"},
    {182, "vk_num_decimal", "N: const 110"},
    {210, "vk_esc", "N: const 27"},
    {246, "background", "C: var<-(P); P: var"},
    {247, "repeat", "C: () [248=0, 8:block]"},
    {255, "list_size", "N: ()"},
    {256, "list_index", "C: var<-(N); N: var"},
    {281, "text_mid", "T: () [282=0, 283=1, 292:T]"},
    {299, "sound_play", "C: () [398:W, 399=1, 400=0, 713=1, 384=1, 401=true]"},
    {301, "color", "N: const colour"},
    {318, "box_fill", "C: () [303=16777215, 319=0, 320=0, 321=2000000, 322=2000000]"},
    {348, "wait_char", "C: (); T: ()"},
    {480, "void_music", "C: (U); U: ()"},
    {517, "message_box",
     "C: () [519:T, 518:T, 520=0, 521=0, 522=1]; N: () [519:T, 518:T, 520=0, 521=0, 522=1]"},
    {549, "map_width", "N: opt(M)"},
    {563, "map_copy_block",
     "M: () [553:M, 551=0, 552=0, 564:M, 565=0, 566=0, 567=2000000, 568=2000000]"},
    {583, "run_program_wait", "C: (T); N: (T)"},
    {620, "font_bold", "C: opt(L); L: ()"},
    {635, "minus_one", "N: const -1"},
    {646, "sound_equal", "L: (n*W)"},
    {692, "picture_scale", "P: () [693:P, 694=2000000, 695=2000000, 696=false, 697=true]"},
    {737, "all_bits", "N: const 4294967295"},
    {768, "void_number", "C: (N)"},
    {936, "text_block", "T: () [937=0, 938=0, 939=-1, 940=-1, 292:T]"},
    {955, "print_picture", "C: (P); L: (P)"},
    {1012, "create_tab_control", "N: ()"},
};

TEST(FuncCodeTable, SpotChecksHaveTheirLayouts) {
  for (const SpotCheck& check : kSpotChecks) {
    SCOPED_TRACE(check.code);
    const FuncCodeInfo* info = FindFuncCode(check.code);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name, check.name);
    // Code 2 traces as context C giving "C: ", no operand giving "()", then its three parameters
    // giving " [3=true, 4:block, 5:block]". A missing, extra or reordered layout or parameter
    // changes the string and fails.
    EXPECT_EQ(Describe(*info), check.layouts);
  }
}

TEST(FuncCodeTable, ContextsOutsideTheTableAreRefused) {
  struct Case {
    int code;
    CodeType context;
  };
  // The loop exit is only a command; a text constant only a text; a number
  // variable is no logic; assignments exist only as commands.
  const Case refused[] = {{9, CodeType::kNumber},   {64, CodeType::kCommand},
                          {43, CodeType::kLogic},   {124, CodeType::kNumber},
                          {477, CodeType::kPicture}, {768, CodeType::kNumber},
                          {303, CodeType::kNumber}, {1, CodeType::kCommand}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.code);
    // Both forms of the question must refuse: the yes/no answer and the pointer, which is null.
    EXPECT_FALSE(IsAcceptedIn(c.code, c.context));
    EXPECT_EQ(FindFuncLayout(c.code, c.context), nullptr);
  }
  // Codes without any entry.
  for (int code : {-1, 50, 52, 112, 121, 1013, 20303, 65535}) {
    // The list mixes a negative code, gaps between entries, and 20303, which is the key of
    // parameter 303 and not a code itself.
    SCOPED_TRACE(code);
    EXPECT_EQ(FindFuncCode(code), nullptr);
    for (CodeType type : kAllTypes) EXPECT_FALSE(IsAcceptedIn(code, type));
  }
  // Names match exactly: case, a blank at either end, an added character and another spelling of
  // graph_color all miss.
  for (const char* name : {"", "IF", "if ", " if", "vk_esc2", "graph_colour"}) {
    EXPECT_EQ(FindFuncCodeByName(name), nullptr) << '"' << name << '"';
  }
}

TEST(FuncCodeTable, ParameterAndTreeCodesHaveNamesButNoLayouts) {
  struct Case {
    int code;
    const char* name;
    bool parameter;
    bool structure;
    bool element;
  };
  // The three flags are separate facts. digit_0 and list_size are structure and element at once,
  // while group is structure alone and if is an element alone.
  const Case cases[] = {
      {303, "graph_color", true, false, false}, {3, "if_cond", true, false, false},
      {8, "while_body", true, false, false},    {248, "repeat_num", true, false, false},
      {697, "dither", true, false, false},      {1, "group", false, true, false},
      {53, "iparam", false, true, false},       {54, "oparam", false, true, false},
      {56, "list", false, true, false},         {10, "digit_minus", false, true, false},
      {13, "case_branch", false, true, false},  {17, "digit_0", false, true, true},
      {255, "list_size", false, true, true},    {2, "if", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const FuncCodeInfo* info = FindFuncCodeByName(c.name);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->code, c.code);
    EXPECT_EQ(info->IsParameter(), c.parameter);
    EXPECT_EQ(info->IsStructure(), c.structure);
    EXPECT_EQ(info->IsElement(), c.element);
    EXPECT_EQ(info->layout_count > 0, c.element);
  }

  // 303 is shared by every drawing primitive and by the colour shade.
  for (int code : {305, 308, 313, 318, 323, 326, 330, 334, 341, 345}) {
    // Code 345 yields a number; the other nine in the list are commands.
    const CodeType context = code == 345 ? CodeType::kNumber : CodeType::kCommand;
    const FuncLayout* layout = FindFuncLayout(code, context);
    ASSERT_NE(layout, nullptr) << code;
    // Guards the access to the first parameter below.
    ASSERT_GT(layout->parameter_count, 0) << code;
    const FuncParameter& colour = layout->Parameters()[0];
    EXPECT_EQ(colour.code, 303);
    EXPECT_EQ(colour.Key(), 20303);
    EXPECT_EQ(colour.type, CodeType::kNumber);
    EXPECT_EQ(colour.default_value, 16777215.0);
    // The lookup takes the plain code 303, not the key 20303.
    EXPECT_EQ(FindParameter(*layout, 303), &colour);
    EXPECT_EQ(FindParameter(*layout, 304 + 1000), nullptr);
  }
}

TEST(FuncCodeTable, NumberConstantsHaveTheirValues) {
  struct Case {
    const char* name;
    double value;
  };
  // Angles are in radians, so 45 degrees is pi / 4.
  const double pi = std::numbers::pi;
  const Case cases[] = {
      {"digit_0", 0},         {"digit_9", 9},          {"angle_0", 0},
      {"angle_45", pi / 4},   {"angle_135", 3 * pi / 4}, {"angle_225", 5 * pi / 4},
      {"angle_270", 3 * pi / 2}, {"angle_315", 7 * pi / 4}, {"pi", pi},
      {"angle_180", pi},      {"two_pi", 2 * pi},      {"euler", std::numbers::e},
      {"one_pixel", 1.0 / 32}, {"minus_one", -1},      {"all_bits", 4294967295.0},
      {"vk_none", 0},         {"vk_f1", 112},          {"vk_f12", 123},
      {"vk_a", 65},           {"vk_z", 90},            {"vk_num0", 96},
      {"vk_num9", 105},       {"vk_num_enter", 173},   {"vk_1", 49},
      {"vk_0", 48},           {"vk_grave", 192},       {"vk_slash", 191},
      {"vk_esc", 27},         {"vk_apps", 93},         {"vk_pgdn", 34},
      {"vk_pause", 19},       {"vk_space", 32},        {"vk_rwin", 92},
      {"vk_ralt", 165},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FuncCodeInfo* info = FindFuncCodeByName(c.name);
    ASSERT_NE(info, nullptr);
    // With exactly one layout, index 0 below is the whole entry.
    ASSERT_EQ(info->layout_count, 1);
    const FuncLayout& layout = info->Layouts()[0];
    EXPECT_EQ(layout.context, CodeType::kNumber);
    EXPECT_EQ(layout.kind, LayoutKind::kConstant);
    // Allows a few units in the last place, because a product such as 3 * pi / 4 may round
    // differently from the stored constant.
    EXPECT_DOUBLE_EQ(layout.constant, c.value);
  }
  // The key-code constants form runs of consecutive codes.
  for (int code = 134; code <= 145; ++code) {
    // Code 134 gives 112 and code 145 gives 123, the values listed above for vk_f1 and vk_f12.
    EXPECT_EQ(FindFuncLayout(code, CodeType::kNumber)->constant, 112 + (code - 134));
  }
  for (int code = 146; code <= 171; ++code) {
    EXPECT_EQ(FindFuncLayout(code, CodeType::kNumber)->constant, 65 + (code - 146));
    // Value and name advance together: code 146 is "vk_a" with 65, code 171 is "vk_z" with 90.
    EXPECT_EQ(FindFuncCode(code)->name, std::string("vk_") + char('a' + (code - 146)));
  }
}

TEST(FuncCodeTable, CodeTypeLettersAndNamesRoundTrip) {
  // Position i here belongs to kAllTypes[i].
  const std::string letters = "CNLTIPMSWU";
  std::set<std::string_view> names;
  for (int i = 0; i < kCodeTypeCount; ++i) {
    const CodeType type = kAllTypes[i];
    EXPECT_EQ(CodeTypeLetter(type), letters[i]);
    EXPECT_EQ(CodeTypeFromLetter(letters[i]), type);
    EXPECT_FALSE(CodeTypeName(type).empty());
    names.insert(CodeTypeName(type));
  }
  // A set drops duplicates, so the full count proves that no two types share a name.
  EXPECT_EQ(names.size(), static_cast<size_t>(kCodeTypeCount));
  EXPECT_EQ(CodeTypeName(CodeType::kSound), "sound");
  // Lower-case letters are refused too, so the lookup does not fold case.
  for (char letter : {'X', 'c', 'n', ' ', '\0'}) {
    EXPECT_FALSE(CodeTypeFromLetter(letter).has_value()) << letter;
  }
}

}  // namespace
}  // namespace kolvo
