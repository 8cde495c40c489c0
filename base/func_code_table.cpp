// The function code table: every FuncCode that a program tree may carry, with
// its element name and, per accepted compile context, the layout the compiler
// emits there.
//
// Naming rules for the names (all unique; the builder writes them into
// programs and the dump prints them):
// - Where the editor has an identifier of its own ("if", "while_cond",
//   "vk_esc", "<", "picture", ...) that identifier is the name, exactly. The
//   variable codes follow the editor's pattern of the container's section
//   names: "real" numbers, "picture" icons, "background" pictures, "text",
//   "bool", "map", "sprite", "sound", "music".
// - Other names are lower-case snake_case and say what the element yields or
//   does: number constants digit_0 .. digit_9, angle_0 .. angle_315 for the
//   multiples of a quarter pi, key-code constants vk_<key> (vk_num<d> on the
//   keypad, vk_l/r<key> for a left or right key), text functions text_...,
//   file manager elements file_..., window objects create_<control> for the
//   creating functions and object_... for properties of the current one,
//   sound_... / music_... / cd_... for audio, picture_... / map_... for images.
// - The two predefined sprites are first_sprite_... and second_sprite_...;
//   cell parameter fields are named by their bits (..._bits10_19, ..._bit27).
// - A command that only evaluates its operand and, as a value, yields the
//   empty value is void_<type>.
// - A named parameter is named after its element: <element>_<what> (line_x1,
//   text_mid_count), or after what it is where several elements share it
//   (graph_color, text_source, dialog_caption, smooth, dither, cell_map).
// - Tree parts that are not compiled themselves: "group", "iparam", "oparam",
//   list, case_..., digit_minus, digit_point, digit_exponent.
#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>

#include "base/func_codes.h"

namespace kolvo {
namespace {

// ---- notation of the table ------------------------------------------------
//
// A row is Elem(code, name, {layouts}), Param(code, name) for a code that only
// keys named parameters, or Tree(code, name[, {layouts}]) for a tree part.
// A layout is At(context, shape[, {parameters in evaluation order}]) with the
// shapes kNone (), Op(X) (X), Opt(X) opt(X), List(X) (n x X), kVar, Assign(X),
// kCall, Const(v), kTextNumber, kIconColor and kCase, and the parameters
// Num(code, default), Bool(code, default), Obj(code, type) and Block(code).

constexpr CodeType C = CodeType::kCommand;
constexpr CodeType N = CodeType::kNumber;
constexpr CodeType L = CodeType::kLogic;
constexpr CodeType T = CodeType::kText;
constexpr CodeType I = CodeType::kIcon;
constexpr CodeType P = CodeType::kPicture;
constexpr CodeType M = CodeType::kMap;
constexpr CodeType S = CodeType::kSprite;
constexpr CodeType W = CodeType::kSound;
constexpr CodeType U = CodeType::kMusic;

struct Shape {
  LayoutKind kind;
  bool has_operand;
  CodeType operand;
  double constant;
};

constexpr Shape kNone{LayoutKind::kNone, false, C, 0};
constexpr Shape kVar{LayoutKind::kVariableRead, false, C, 0};
constexpr Shape kCall{LayoutKind::kCall, false, C, 0};
constexpr Shape kTextNumber{LayoutKind::kTextNumber, false, C, 0};
constexpr Shape kIconColor{LayoutKind::kColorConstant, false, C, 0};
constexpr Shape kCase{LayoutKind::kCase, false, C, 0};
constexpr Shape Op(CodeType type) { return {LayoutKind::kOperand, true, type, 0}; }
constexpr Shape Opt(CodeType type) { return {LayoutKind::kOptionalOperand, true, type, 0}; }
constexpr Shape List(CodeType type) { return {LayoutKind::kOperandList, true, type, 0}; }
constexpr Shape Assign(CodeType type) { return {LayoutKind::kVariableAssign, true, type, 0}; }
constexpr Shape Const(double value) { return {LayoutKind::kConstant, false, C, value}; }

constexpr FuncParameter Num(int code, double value) {
  return {static_cast<int16_t>(code), CodeType::kNumber, value};
}
constexpr FuncParameter Bool(int code, bool value) {
  return {static_cast<int16_t>(code), CodeType::kLogic, value ? 1.0 : 0.0};
}
constexpr FuncParameter Obj(int code, CodeType type) {
  return {static_cast<int16_t>(code), type, 0};
}
constexpr FuncParameter Block(int code) {
  return {static_cast<int16_t>(code), CodeType::kCommand, 0};
}

// Source form of the table; flattened below into the compact arrays that the
// lookups hand out.
constexpr int kMaxLayoutParameters = 8;

struct LayoutRow {
  CodeType context;
  Shape shape;
  std::array<FuncParameter, kMaxLayoutParameters> parameters;
  int parameter_count;
};

constexpr LayoutRow At(CodeType context, Shape shape,
                        std::initializer_list<FuncParameter> parameters = {}) {
  LayoutRow row{context, shape, {}, 0};
  if (!shape.has_operand) row.shape.operand = context;
  for (const FuncParameter& parameter : parameters) {
    // Overflow leaves the count past the capacity, which the checks reject.
    if (row.parameter_count < kMaxLayoutParameters) {
      row.parameters[row.parameter_count] = parameter;
    }
    ++row.parameter_count;
  }
  return row;
}

struct EntryRow {
  int16_t code;
  std::string_view name;
  uint8_t roles;  // kFuncElement and kFuncStructure; kFuncParameter is derived
  std::array<LayoutRow, kCodeTypeCount> layouts;
  int layout_count;
};

constexpr EntryRow Entry(int code, std::string_view name, uint8_t roles,
                          std::initializer_list<LayoutRow> layouts) {
  EntryRow row{static_cast<int16_t>(code), name, roles, {}, 0};
  for (const LayoutRow& layout : layouts) {
    if (row.layout_count < kCodeTypeCount) row.layouts[row.layout_count] = layout;
    ++row.layout_count;
  }
  if (row.layout_count > 0) row.roles |= kFuncElement;
  return row;
}

// An element compiled in the given contexts.
constexpr EntryRow Elem(int code, std::string_view name, std::initializer_list<LayoutRow> layouts) {
  return Entry(code, name, 0, layouts);
}
// A code that only names a parameter of other elements.
constexpr EntryRow Param(int code, std::string_view name) { return Entry(code, name, 0, {}); }
// A tree part that the loader or compiler reads by its code; some are also
// elements of their own.
constexpr EntryRow Tree(int code, std::string_view name,
                         std::initializer_list<LayoutRow> layouts = {}) {
  return Entry(code, name, kFuncStructure, layouts);
}

// ---- the table, by code ---------------------------------------------------

constexpr EntryRow kRows[] = {
    Elem(0, "icon_variable", {At(I, kVar)}),
    Tree(1, "group"),
    Elem(2, "if", {At(C, kNone, {Bool(3, true), Block(4), Block(5)})}),
    Param(3, "if_cond"),
    Param(4, "then"),
    Param(5, "else"),
    Elem(6, "while", {At(C, kNone, {Bool(7, false), Block(8)})}),
    Param(7, "while_cond"),
    Param(8, "while_body"),
    Elem(9, "loop_exit", {At(C, kNone)}),
    Tree(10, "digit_minus"),
    Elem(11, "case", {At(C, kCase)}),
    Tree(12, "case_selector"),
    Tree(13, "case_branch"),
    Tree(14, "case_value"),
    Tree(15, "case_default"),
    Elem(16, "num", {At(N, kTextNumber)}),
    Tree(17, "digit_0", {At(N, Const(0))}),
    Tree(18, "digit_1", {At(N, Const(1))}),
    Tree(19, "digit_2", {At(N, Const(2))}),
    Tree(20, "digit_3", {At(N, Const(3))}),
    Tree(21, "digit_4", {At(N, Const(4))}),
    Tree(22, "digit_5", {At(N, Const(5))}),
    Tree(23, "digit_6", {At(N, Const(6))}),
    Tree(24, "digit_7", {At(N, Const(7))}),
    Tree(25, "digit_8", {At(N, Const(8))}),
    Tree(26, "digit_9", {At(N, Const(9))}),
    Tree(27, "digit_point"),
    Tree(28, "digit_exponent"),
    Elem(29, "equal", {At(L, List(N))}),
    Elem(30, "not_equal", {At(L, List(N))}),
    Elem(31, "greater_equal", {At(L, List(N))}),
    Elem(32, "less_equal", {At(L, List(N))}),
    Elem(33, "greater", {At(L, List(N))}),
    Elem(34, "<", {At(L, List(N))}),
    Elem(35, "and", {At(L, List(L))}),
    Elem(36, "or", {At(L, List(L))}),
    Elem(37, "xor", {At(L, List(L))}),
    Elem(38, "not", {At(L, Op(L))}),
    Elem(39, "+", {At(N, List(N))}),
    Elem(40, "subtract", {At(N, List(N))}),
    Elem(41, "*", {At(N, List(N))}),
    Elem(42, "/", {At(N, List(N))}),
    Elem(43, "real", {At(C, Assign(N)), At(N, kVar)}),
    Elem(44, "picture", {At(C, Assign(I)), At(I, kVar)}),
    Elem(45, "sound", {At(C, Assign(W)), At(W, kVar)}),
    Elem(46, "music", {At(C, Assign(U)), At(U, kVar)}),
    Elem(47, "function", {
        At(C, kCall),
        At(N, kCall),
        At(L, kCall),
        At(T, kCall),
        At(I, kCall),
        At(P, kCall),
        At(M, kCall),
        At(S, kCall),
        At(W, kCall),
        At(U, kCall)}),
    Elem(48, "map", {At(C, Assign(M)), At(M, kVar)}),
    Elem(49, "sprite", {At(C, Assign(S)), At(S, kVar)}),
    Elem(51, "text", {At(C, Assign(T)), At(T, kVar)}),
    Tree(53, "iparam"),
    Tree(54, "oparam"),
    Tree(56, "list"),
    Elem(58, "first_sprite_step", {At(C, kNone)}),
    Elem(59, "first_sprite_turn_left", {At(C, kNone)}),
    Elem(60, "first_sprite_turn_right", {At(C, kNone)}),
    Elem(61, "first_sprite_turn_back", {At(C, kNone)}),
    Elem(63, "bool", {At(C, Assign(L)), At(L, kVar)}),
    Elem(64, "text_const", {At(T, kNone)}),
    Elem(65, "true", {At(L, kNone)}),
    Elem(66, "false", {At(L, kNone)}),
    Elem(68, "second_sprite_step", {At(C, kNone)}),
    Elem(69, "second_sprite_turn_left", {At(C, kNone)}),
    Elem(70, "second_sprite_turn_right", {At(C, kNone)}),
    Elem(71, "second_sprite_turn_back", {At(C, kNone)}),
    Elem(72, "quick", {At(C, Op(L)), At(L, kNone)}),
    Elem(73, "function_exit", {At(C, kNone)}),
    Elem(74, "second_sprite_visible", {At(C, Op(L)), At(L, kNone)}),
    Elem(76, "first_sprite_front_icon", {At(C, Op(I)), At(I, kNone)}),
    Elem(77, "first_sprite_angle", {At(C, Op(N)), At(N, kNone)}),
    Elem(78, "first_sprite_x", {At(C, Op(N)), At(N, kNone)}),
    Elem(79, "first_sprite_y", {At(C, Op(N)), At(N, kNone)}),
    Elem(80, "second_sprite_front_icon", {At(C, Op(I)), At(I, kNone)}),
    Elem(81, "second_sprite_angle", {At(C, Op(N)), At(N, kNone)}),
    Elem(82, "second_sprite_x", {At(C, Op(N)), At(N, kNone)}),
    Elem(83, "second_sprite_y", {At(C, Op(N)), At(N, kNone)}),
    Elem(89, "modulo", {At(N, List(N))}),
    Elem(90, "sin", {At(N, Op(N))}),
    Elem(91, "cos", {At(N, Op(N))}),
    Elem(92, "tan", {At(N, Op(N))}),
    Elem(93, "cot", {At(N, Op(N))}),
    Elem(94, "asin", {At(N, Op(N))}),
    Elem(95, "acos", {At(N, Op(N))}),
    Elem(96, "atan", {At(N, Op(N))}),
    Elem(97, "acot", {At(N, Op(N))}),
    Elem(98, "pi", {At(N, Const(3.141592653589793))}),
    Elem(99, "integer_part", {At(N, Op(N))}),
    Elem(100, "fraction", {At(N, Op(N))}),
    Elem(101, "abs", {At(N, Op(N))}),
    Elem(102, "sqrt", {At(N, Op(N))}),
    Elem(103, "factorial", {At(N, Op(N))}),
    Elem(104, "random", {At(N, Opt(N))}),
    Elem(105, "euler", {At(N, Const(2.718281828459045))}),
    Elem(106, "degrees_to_radians", {At(N, Op(N))}),
    Elem(107, "radians_to_degrees", {At(N, Op(N))}),
    Elem(108, "log10", {At(N, Op(N))}),
    Elem(109, "ln", {At(N, Op(N))}),
    Elem(110, "exp", {At(N, Op(N))}),
    Elem(111, "power", {At(N, List(N))}),
    Elem(113, "angle_0", {At(N, Const(0))}),
    Elem(114, "angle_45", {At(N, Const(0.7853981633974483))}),
    Elem(115, "angle_90", {At(N, Const(1.5707963267948966))}),
    Elem(116, "angle_135", {At(N, Const(2.356194490192345))}),
    Elem(117, "angle_180", {At(N, Const(3.141592653589793))}),
    Elem(118, "angle_225", {At(N, Const(3.9269908169872414))}),
    Elem(119, "angle_270", {At(N, Const(4.71238898038469))}),
    Elem(120, "angle_315", {At(N, Const(5.497787143782138))}),
    Elem(122, "wait", {At(C, Opt(N))}),
    Elem(124, "key_test", {At(L, Op(N))}),
    Elem(125, "next_key", {At(N, kNone)}),
    Elem(126, "next_char", {At(T, kNone)}),
    Elem(134, "vk_f1", {At(N, Const(112))}),
    Elem(135, "vk_f2", {At(N, Const(113))}),
    Elem(136, "vk_f3", {At(N, Const(114))}),
    Elem(137, "vk_f4", {At(N, Const(115))}),
    Elem(138, "vk_f5", {At(N, Const(116))}),
    Elem(139, "vk_f6", {At(N, Const(117))}),
    Elem(140, "vk_f7", {At(N, Const(118))}),
    Elem(141, "vk_f8", {At(N, Const(119))}),
    Elem(142, "vk_f9", {At(N, Const(120))}),
    Elem(143, "vk_f10", {At(N, Const(121))}),
    Elem(144, "vk_f11", {At(N, Const(122))}),
    Elem(145, "vk_f12", {At(N, Const(123))}),
    Elem(146, "vk_a", {At(N, Const(65))}),
    Elem(147, "vk_b", {At(N, Const(66))}),
    Elem(148, "vk_c", {At(N, Const(67))}),
    Elem(149, "vk_d", {At(N, Const(68))}),
    Elem(150, "vk_e", {At(N, Const(69))}),
    Elem(151, "vk_f", {At(N, Const(70))}),
    Elem(152, "vk_g", {At(N, Const(71))}),
    Elem(153, "vk_h", {At(N, Const(72))}),
    Elem(154, "vk_i", {At(N, Const(73))}),
    Elem(155, "vk_j", {At(N, Const(74))}),
    Elem(156, "vk_k", {At(N, Const(75))}),
    Elem(157, "vk_l", {At(N, Const(76))}),
    Elem(158, "vk_m", {At(N, Const(77))}),
    Elem(159, "vk_n", {At(N, Const(78))}),
    Elem(160, "vk_o", {At(N, Const(79))}),
    Elem(161, "vk_p", {At(N, Const(80))}),
    Elem(162, "vk_q", {At(N, Const(81))}),
    Elem(163, "vk_r", {At(N, Const(82))}),
    Elem(164, "vk_s", {At(N, Const(83))}),
    Elem(165, "vk_t", {At(N, Const(84))}),
    Elem(166, "vk_u", {At(N, Const(85))}),
    Elem(167, "vk_v", {At(N, Const(86))}),
    Elem(168, "vk_w", {At(N, Const(87))}),
    Elem(169, "vk_x", {At(N, Const(88))}),
    Elem(170, "vk_y", {At(N, Const(89))}),
    Elem(171, "vk_z", {At(N, Const(90))}),
    Elem(172, "vk_num0", {At(N, Const(96))}),
    Elem(173, "vk_num1", {At(N, Const(97))}),
    Elem(174, "vk_num2", {At(N, Const(98))}),
    Elem(175, "vk_num3", {At(N, Const(99))}),
    Elem(176, "vk_num4", {At(N, Const(100))}),
    Elem(177, "vk_num5", {At(N, Const(101))}),
    Elem(178, "vk_num6", {At(N, Const(102))}),
    Elem(179, "vk_num7", {At(N, Const(103))}),
    Elem(180, "vk_num8", {At(N, Const(104))}),
    Elem(181, "vk_num9", {At(N, Const(105))}),
    Elem(182, "vk_num_decimal", {At(N, Const(110))}),
    Elem(183, "vk_num_add", {At(N, Const(107))}),
    Elem(184, "vk_num_subtract", {At(N, Const(109))}),
    Elem(185, "vk_num_multiply", {At(N, Const(106))}),
    Elem(186, "vk_num_divide", {At(N, Const(111))}),
    Elem(187, "vk_num_enter", {At(N, Const(173))}),
    Elem(188, "vk_numlock", {At(N, Const(144))}),
    Elem(189, "vk_1", {At(N, Const(49))}),
    Elem(190, "vk_2", {At(N, Const(50))}),
    Elem(191, "vk_3", {At(N, Const(51))}),
    Elem(192, "vk_4", {At(N, Const(52))}),
    Elem(193, "vk_5", {At(N, Const(53))}),
    Elem(194, "vk_6", {At(N, Const(54))}),
    Elem(195, "vk_7", {At(N, Const(55))}),
    Elem(196, "vk_8", {At(N, Const(56))}),
    Elem(197, "vk_9", {At(N, Const(57))}),
    Elem(198, "vk_0", {At(N, Const(48))}),
    Elem(199, "vk_grave", {At(N, Const(192))}),
    Elem(200, "vk_minus", {At(N, Const(189))}),
    Elem(201, "vk_equals", {At(N, Const(187))}),
    Elem(202, "vk_backslash", {At(N, Const(220))}),
    Elem(203, "vk_left_bracket", {At(N, Const(219))}),
    Elem(204, "vk_right_bracket", {At(N, Const(221))}),
    Elem(205, "vk_semicolon", {At(N, Const(186))}),
    Elem(206, "vk_quote", {At(N, Const(222))}),
    Elem(207, "vk_comma", {At(N, Const(188))}),
    Elem(208, "vk_period", {At(N, Const(190))}),
    Elem(209, "vk_slash", {At(N, Const(191))}),
    Elem(210, "vk_esc", {At(N, Const(27))}),
    Elem(211, "vk_tab", {At(N, Const(9))}),
    Elem(212, "vk_capslock", {At(N, Const(20))}),
    Elem(213, "vk_lwin", {At(N, Const(91))}),
    Elem(214, "vk_backspace", {At(N, Const(8))}),
    Elem(215, "vk_enter", {At(N, Const(13))}),
    Elem(216, "vk_apps", {At(N, Const(93))}),
    Elem(217, "vk_left", {At(N, Const(37))}),
    Elem(218, "vk_right", {At(N, Const(39))}),
    Elem(219, "vk_up", {At(N, Const(38))}),
    Elem(220, "vk_down", {At(N, Const(40))}),
    Elem(221, "vk_insert", {At(N, Const(45))}),
    Elem(222, "vk_delete", {At(N, Const(46))}),
    Elem(223, "vk_home", {At(N, Const(36))}),
    Elem(224, "vk_end", {At(N, Const(35))}),
    Elem(225, "vk_pgup", {At(N, Const(33))}),
    Elem(226, "vk_pgdn", {At(N, Const(34))}),
    Elem(227, "vk_print", {At(N, Const(42))}),
    Elem(228, "vk_scroll", {At(N, Const(145))}),
    Elem(229, "vk_pause", {At(N, Const(19))}),
    Elem(230, "vk_shift", {At(N, Const(16))}),
    Elem(231, "vk_ctrl", {At(N, Const(17))}),
    Elem(232, "vk_alt", {At(N, Const(18))}),
    Elem(233, "vk_space", {At(N, Const(32))}),
    Elem(235, "mouse_left", {At(L, kNone)}),
    Elem(236, "mouse_right", {At(L, kNone)}),
    Elem(237, "mouse_x", {At(C, Op(N)), At(N, kNone)}),
    Elem(238, "mouse_y", {At(C, Op(N)), At(N, kNone)}),
    Elem(239, "text_equal", {At(L, List(T))}),
    Elem(240, "icon_equal", {At(L, List(I))}),
    Elem(242, "frame", {At(C, Op(L)), At(L, kNone)}),
    Elem(243, "frame_3d", {At(C, Op(L)), At(L, kNone)}),
    Elem(244, "command_line", {At(T, kNone)}),
    Elem(245, "return_code", {At(C, Op(N)), At(N, kNone)}),
    Elem(246, "background", {At(C, Assign(P)), At(P, kVar)}),
    Elem(247, "repeat", {At(C, kNone, {Num(248, 0), Block(8)})}),
    Param(248, "repeat_num"),
    Elem(249, "empty_icon", {At(I, kNone)}),
    Elem(250, "sprite_x", {At(C, Assign(N)), At(N, kVar)}),
    Elem(251, "sprite_y", {At(C, Assign(N)), At(N, kVar)}),
    Elem(252, "sprite_angle", {At(C, Assign(N)), At(N, kVar)}),
    Elem(253, "sprite_moving", {At(L, kNone)}),
    Elem(254, "sprite_visible", {At(C, Assign(L)), At(L, kVar)}),
    Tree(255, "list_size", {At(N, kNone)}),
    Tree(256, "list_index", {At(C, Assign(N)), At(N, kVar)}),
    Tree(257, "list_step", {At(C, Assign(N)), At(N, kVar)}),
    Elem(260, "first_sprite_cell_bits0_9", {At(N, kNone)}),
    Elem(261, "second_sprite_cell_bits0_9", {At(N, kNone)}),
    Elem(262, "first_sprite_cell_bits10_19", {At(N, kNone)}),
    Elem(263, "second_sprite_cell_bits10_19", {At(N, kNone)}),
    Elem(264, "first_sprite_cell_bits20_26", {At(N, kNone)}),
    Elem(265, "second_sprite_cell_bits20_26", {At(N, kNone)}),
    Elem(266, "first_sprite_cell_bit27", {At(L, kNone)}),
    Elem(267, "second_sprite_cell_bit27", {At(L, kNone)}),
    Elem(268, "first_sprite_cell_bit28", {At(L, kNone)}),
    Elem(269, "second_sprite_cell_bit28", {At(L, kNone)}),
    Elem(270, "first_sprite_cell_bit29", {At(L, kNone)}),
    Elem(271, "second_sprite_cell_bit29", {At(L, kNone)}),
    Elem(272, "first_sprite_cell_bit30", {At(L, kNone)}),
    Elem(273, "second_sprite_cell_bit30", {At(L, kNone)}),
    Elem(274, "first_sprite_cell_bit31", {At(L, kNone)}),
    Elem(275, "second_sprite_cell_bit31", {At(L, kNone)}),
    Elem(277, "text_left", {At(T, kNone, {Num(278, 1), Obj(292, T)})}),
    Param(278, "text_left_count"),
    Elem(279, "text_skip", {At(T, kNone, {Num(280, 0), Obj(292, T)})}),
    Param(280, "text_skip_count"),
    Elem(281, "text_mid", {At(T, kNone, {Num(282, 0), Num(283, 1), Obj(292, T)})}),
    Param(282, "text_mid_start"),
    Param(283, "text_mid_count"),
    Elem(284, "text_length", {At(N, Op(T))}),
    Elem(285, "text_concat", {At(T, List(T))}),
    Elem(286, "text_to_number", {At(N, Op(T))}),
    Elem(287, "number_to_text", {At(T, Op(N))}),
    Elem(288, "text_descending", {At(L, List(T))}),
    Elem(289, "lower_case", {At(T, Op(T))}),
    Elem(290, "upper_case", {At(T, Op(T))}),
    Elem(291, "text_find", {At(N, kNone, {Obj(293, T), Obj(292, T)})}),
    Param(292, "text_source"),
    Param(293, "text_find_what"),
    Elem(294, "status_text", {At(C, Op(T)), At(T, kNone)}),
    Elem(295, "caption", {At(C, Op(T)), At(T, kNone)}),
    Elem(296, "char_code", {At(N, Op(T))}),
    Elem(297, "char_text", {At(T, Op(N))}),
    Elem(299, "sound_play", {
        At(C, kNone, {
            Obj(398, W), Num(399, 1), Num(400, 0), Num(713, 1), Num(384, 1),
            Bool(401, true)})}),
    Elem(300, "sound_stop", {At(C, Opt(W))}),
    Elem(301, "color", {At(N, kIconColor)}),
    Param(303, "graph_color"),
    Param(304, "graph_width"),
    Elem(305, "point", {
        At(C, kNone, {Num(303, 16777215), Num(304, 1), Num(306, 0), Num(307, 0)})}),
    Param(306, "point_x"),
    Param(307, "point_y"),
    Elem(308, "line", {
        At(C, kNone, {
            Num(303, 16777215), Num(304, 1), Num(309, 0), Num(310, 0), Num(311, 1),
            Num(312, 1)})}),
    Param(309, "line_x1"),
    Param(310, "line_y1"),
    Param(311, "line_x2"),
    Param(312, "line_y2"),
    Elem(313, "rectangle", {
        At(C, kNone, {
            Num(303, 16777215), Num(304, 1), Num(314, 0), Num(315, 0), Num(316, 1),
            Num(317, 1)})}),
    Param(314, "rectangle_x1"),
    Param(315, "rectangle_y1"),
    Param(316, "rectangle_x2"),
    Param(317, "rectangle_y2"),
    Elem(318, "box_fill", {
        At(C, kNone, {
            Num(303, 16777215), Num(319, 0), Num(320, 0), Num(321, 2000000),
            Num(322, 2000000)})}),
    Param(319, "box_fill_x1"),
    Param(320, "box_fill_y1"),
    Param(321, "box_fill_x2"),
    Param(322, "box_fill_y2"),
    Elem(323, "flood_fill", {At(C, kNone, {Num(303, 16777215), Num(324, 0), Num(325, 0)})}),
    Param(324, "flood_fill_x"),
    Param(325, "flood_fill_y"),
    Elem(326, "circle", {
        At(C, kNone, {
            Num(303, 16777215), Num(304, 1), Num(327, 1), Num(328, 1), Num(329, 1)})}),
    Param(327, "circle_x"),
    Param(328, "circle_y"),
    Param(329, "circle_radius"),
    Elem(330, "disc", {
        At(C, kNone, {Num(303, 16777215), Num(331, 1), Num(332, 1), Num(333, 1)})}),
    Param(331, "disc_x"),
    Param(332, "disc_y"),
    Param(333, "disc_radius"),
    Elem(334, "triangle", {
        At(C, kNone, {
            Num(303, 16777215), Num(335, 0), Num(336, 0), Num(337, 1), Num(338, 0),
            Num(339, 0), Num(340, 1)})}),
    Param(335, "triangle_x1"),
    Param(336, "triangle_y1"),
    Param(337, "triangle_x2"),
    Param(338, "triangle_y2"),
    Param(339, "triangle_x3"),
    Param(340, "triangle_y3"),
    Elem(341, "sphere", {
        At(C, kNone, {Num(303, 16777215), Num(342, 1), Num(343, 1), Num(344, 1)})}),
    Param(342, "sphere_x"),
    Param(343, "sphere_y"),
    Param(344, "sphere_radius"),
    Elem(345, "color_shade", {At(N, kNone, {Num(303, 16777215), Num(346, 1)})}),
    Param(346, "shade_brightness"),
    Elem(347, "wait_key", {At(C, kNone), At(N, kNone)}),
    Elem(348, "wait_char", {At(C, kNone), At(T, kNone)}),
    Elem(349, "vk_none", {At(N, Const(0))}),
    Elem(350, "vk_rwin", {At(N, Const(92))}),
    Elem(351, "vk_rshift", {At(N, Const(161))}),
    Elem(352, "vk_rctrl", {At(N, Const(163))}),
    Elem(353, "vk_ralt", {At(N, Const(165))}),
    Elem(354, "num_lock", {At(C, Op(L)), At(L, kNone)}),
    Elem(355, "caps_lock", {At(C, Op(L)), At(L, kNone)}),
    Elem(356, "scroll_lock", {At(C, Op(L)), At(L, kNone)}),
    Elem(357, "insert_mode", {At(C, Op(L)), At(L, kNone)}),
    Elem(358, "mouse_left_click", {At(L, kNone)}),
    Elem(359, "mouse_right_click", {At(L, kNone)}),
    Elem(360, "mouse_left_double_click", {At(L, kNone)}),
    Elem(361, "mouse_right_double_click", {At(L, kNone)}),
    Elem(362, "mouse_in_area", {
        At(L, kNone, {Num(363, 0), Num(364, 0), Num(365, 2000000), Num(366, 2000000)})}),
    Param(363, "mouse_area_x"),
    Param(364, "mouse_area_y"),
    Param(365, "mouse_area_width"),
    Param(366, "mouse_area_height"),
    Elem(380, "text_line_count", {At(N, Op(T))}),
    Elem(381, "text_line", {At(T, kNone, {Num(382, 0), Obj(292, T)})}),
    Param(382, "text_line_index"),
    Elem(383, "sound_playing", {At(L, Opt(W))}),
    Param(384, "play_loops"),
    Elem(385, "first_sprite_cell_icon", {At(C, Op(I)), At(I, kNone)}),
    Elem(386, "second_sprite_cell_icon", {At(C, Op(I)), At(I, kNone)}),
    Param(391, "layer_x"),
    Param(392, "layer_y"),
    Param(393, "layer_width"),
    Param(394, "layer_height"),
    Elem(395, "layer_picture", {
        At(P, kNone, {Num(391, 0), Num(392, 0), Num(393, 2000000), Num(394, 2000000)})}),
    Elem(396, "layer_icon", {At(I, kNone, {Num(391, 0), Num(392, 0)})}),
    Elem(397, "language", {At(C, Op(N)), At(N, kNone)}),
    Param(398, "play_sound"),
    Param(399, "play_volume"),
    Param(400, "play_balance"),
    Param(401, "play_restart"),
    Elem(404, "cursor_area", {
        At(C, kNone, {
            Obj(405, I), Num(406, 0), Num(407, 0), Num(408, 2000000), Num(409, 2000000)})}),
    Param(405, "cursor_icon"),
    Param(406, "cursor_x"),
    Param(407, "cursor_y"),
    Param(408, "cursor_width"),
    Param(409, "cursor_height"),
    Elem(410, "music_play", {At(C, Op(U))}),
    Elem(411, "music_play_loop", {At(C, Op(U))}),
    Elem(412, "music_stop", {At(C, kNone)}),
    Elem(413, "music_paused", {At(C, Opt(L)), At(L, kNone)}),
    Elem(414, "music_open", {At(L, kNone)}),
    Elem(415, "music_position", {At(C, Op(N)), At(N, kNone)}),
    Elem(416, "music_length", {At(N, kNone)}),
    Elem(417, "color_rgb", {
        At(N, kNone, {Num(418, 0), Num(419, 0), Num(420, 0), Num(928, 1)})}),
    Param(418, "color_red"),
    Param(419, "color_green"),
    Param(420, "color_blue"),
    Elem(421, "pixel_color", {At(N, kNone, {Num(422, 0), Num(423, 0)})}),
    Param(422, "pixel_x"),
    Param(423, "pixel_y"),
    Elem(424, "square", {At(N, Op(N))}),
    Elem(429, "cd_paused", {At(L, kNone)}),
    Elem(430, "cd_playing", {At(L, kNone)}),
    Elem(431, "cd_length", {At(N, kNone)}),
    Elem(432, "cd_tracks", {At(N, kNone)}),
    Elem(433, "cd_position", {At(N, kNone)}),
    Elem(434, "cd_track", {At(N, kNone)}),
    Elem(435, "cd_track_length", {At(N, kNone)}),
    Elem(436, "cd_track_position", {At(N, kNone)}),
    Elem(439, "create_file", {At(L, Op(T))}),
    Elem(440, "create_directory", {At(L, Op(T))}),
    Elem(441, "delete_file", {At(L, Op(T))}),
    Elem(442, "file_exists", {At(L, Op(T))}),
    Elem(443, "current_directory", {At(T, kNone)}),
    Elem(444, "disk_total", {At(N, kNone)}),
    Elem(445, "disk_free", {At(N, kNone)}),
    Elem(446, "volume_name", {At(T, kNone)}),
    Elem(447, "volume_serial", {At(N, kNone)}),
    Elem(448, "file_read_name", {At(C, Op(T)), At(T, kNone)}),
    Elem(449, "file_write_name", {At(C, Op(T)), At(T, kNone)}),
    Elem(450, "copy_file", {At(L, kNone)}),
    Elem(451, "move_file", {At(L, kNone)}),
    Elem(454, "file_read_only", {At(L, kNone)}),
    Elem(455, "file_hidden", {At(L, kNone)}),
    Elem(456, "file_system", {At(L, kNone)}),
    Elem(457, "file_directory", {At(L, kNone)}),
    Elem(458, "file_archive", {At(L, kNone)}),
    Elem(459, "file_temporary", {At(L, kNone)}),
    Elem(460, "file_compressed", {At(L, kNone)}),
    Elem(461, "file_offline", {At(L, kNone)}),
    Elem(462, "file_created_time", {At(N, kNone)}),
    Elem(463, "file_accessed_time", {At(N, kNone)}),
    Elem(464, "file_written_time", {At(N, kNone)}),
    Elem(466, "file_int8", {At(C, Op(N)), At(N, kNone)}),
    Elem(467, "file_uint8", {At(C, Op(N)), At(N, kNone)}),
    Elem(468, "file_int16", {At(C, Op(N)), At(N, kNone)}),
    Elem(469, "file_uint16", {At(C, Op(N)), At(N, kNone)}),
    Elem(470, "file_int32", {At(C, Op(N)), At(N, kNone)}),
    Elem(471, "file_uint32", {At(C, Op(N)), At(N, kNone)}),
    Elem(472, "file_float32", {At(C, Op(N)), At(N, kNone)}),
    Elem(473, "file_float64", {At(C, Op(N)), At(N, kNone)}),
    Elem(474, "file_text_zero", {At(C, Op(T)), At(T, kNone)}),
    Elem(475, "file_line", {At(C, Op(T)), At(T, kNone)}),
    Elem(476, "file_text_fixed", {At(C, Op(T)), At(T, kNone)}),
    Elem(477, "void_icon", {At(C, Op(I)), At(I, kNone)}),
    Elem(478, "void_picture", {At(C, Op(P)), At(P, kNone)}),
    Elem(479, "void_sound", {At(C, Op(W)), At(W, kNone)}),
    Elem(480, "void_music", {At(C, Op(U)), At(U, kNone)}),
    Elem(481, "file_read_position", {At(C, Op(N)), At(N, kNone)}),
    Elem(482, "file_write_position", {At(C, Op(N)), At(N, kNone)}),
    Elem(484, "date_time", {At(C, Op(N)), At(N, kNone)}),
    Elem(485, "local_to_utc", {At(N, Op(N))}),
    Elem(486, "utc_to_local", {At(N, Op(N))}),
    Elem(487, "make_date_time", {
        At(N, kNone, {
            Num(488, 1601), Num(489, 1), Num(490, 1), Num(491, 0), Num(492, 0),
            Num(493, 0), Num(494, 0)})}),
    Param(488, "make_year"),
    Param(489, "make_month"),
    Param(490, "make_day"),
    Param(491, "make_hour"),
    Param(492, "make_minute"),
    Param(493, "make_second"),
    Param(494, "make_millisecond"),
    Elem(495, "year_of", {At(N, Op(N))}),
    Elem(496, "month_of", {At(N, Op(N))}),
    Elem(497, "day_of", {At(N, Op(N))}),
    Elem(498, "weekday_of", {At(N, Op(N))}),
    Elem(499, "hour_of", {At(N, Op(N))}),
    Elem(500, "minute_of", {At(N, Op(N))}),
    Elem(501, "second_of", {At(N, Op(N))}),
    Elem(502, "millisecond_of", {At(N, Op(N))}),
    Elem(503, "date_text_dmy", {At(T, Op(N))}),
    Elem(504, "date_text_mdy", {At(T, Op(N))}),
    Elem(505, "date_text_ymd", {At(T, Op(N))}),
    Elem(506, "time_text", {At(T, Op(N))}),
    Elem(507, "time_text_12h", {At(T, Op(N))}),
    Elem(508, "file_size", {At(C, Op(N)), At(N, kNone)}),
    Elem(509, "file_error", {At(C, Op(L)), At(L, kNone)}),
    Elem(510, "file_text_length", {At(C, Op(N)), At(N, kNone)}),
    Elem(511, "drive_type", {At(N, kNone)}),
    Elem(512, "two_digits", {At(T, Op(N))}),
    Elem(513, "hex_text", {At(T, Op(N))}),
    Elem(514, "file_int24", {At(C, Op(N)), At(N, kNone)}),
    Elem(515, "file_uint24", {At(C, Op(N)), At(N, kNone)}),
    Elem(517, "message_box", {
        At(C, kNone, {Obj(519, T), Obj(518, T), Num(520, 0), Num(521, 0), Num(522, 1)}),
        At(N, kNone, {Obj(519, T), Obj(518, T), Num(520, 0), Num(521, 0), Num(522, 1)})}),
    Param(518, "message_text"),
    Param(519, "dialog_caption"),
    Param(520, "message_icon"),
    Param(521, "message_buttons"),
    Param(522, "message_default_button"),
    Elem(523, "new_line", {At(T, kNone)}),
    Elem(524, "input_dialog", {
        At(T, kNone, {Obj(519, T), Obj(525, T), Obj(526, T), Obj(527, T), Obj(528, T)})}),
    Param(525, "input_line1"),
    Param(526, "input_line2"),
    Param(527, "input_line3"),
    Param(528, "input_text"),
    Elem(529, "cd_no_info", {At(L, kNone)}),
    Elem(530, "sound_bits", {At(N, Op(W))}),
    Elem(531, "sound_rate", {At(N, Op(W))}),
    Elem(532, "sound_stereo", {At(L, Op(W))}),
    Elem(533, "sound_duration", {At(N, Op(W))}),
    Elem(534, "sound_to_8bit", {At(W, Op(W))}),
    Elem(535, "sound_to_16bit", {At(W, Op(W))}),
    Elem(536, "sound_to_stereo", {At(W, Op(W))}),
    Elem(537, "sound_to_mono", {At(W, Op(W))}),
    Elem(538, "sound_to_11025", {At(W, Op(W))}),
    Elem(539, "sound_to_22050", {At(W, Op(W))}),
    Elem(540, "sound_to_44100", {At(W, Op(W))}),
    Elem(541, "sound_join", {At(W, List(W))}),
    Elem(542, "sound_speed", {At(W, kNone, {Obj(543, W), Num(544, 1)})}),
    Param(543, "speed_sound"),
    Param(544, "speed_factor"),
    Elem(545, "tone", {At(W, kNone, {Num(546, 1000), Num(547, 1)})}),
    Param(546, "tone_frequency"),
    Param(547, "tone_duration"),
    Elem(549, "map_width", {At(N, Opt(M))}),
    Elem(550, "map_height", {At(N, Opt(M))}),
    Param(551, "cell_x"),
    Param(552, "cell_y"),
    Param(553, "cell_map"),
    Elem(554, "map_cell_icon", {At(I, kNone, {Obj(553, M), Num(551, 0), Num(552, 0)})}),
    Elem(555, "map_cell_bits0_9", {At(N, kNone, {Obj(553, M), Num(551, 0), Num(552, 0)})}),
    Elem(556, "map_cell_bits10_19", {At(N, kNone, {Obj(553, M), Num(551, 0), Num(552, 0)})}),
    Elem(557, "map_cell_bits20_26", {At(N, kNone, {Obj(553, M), Num(551, 0), Num(552, 0)})}),
    Elem(558, "map_cell_bit27", {At(L, kNone, {Obj(553, M), Num(551, 0), Num(552, 0)})}),
    Elem(559, "map_cell_bit28", {At(L, kNone, {Obj(553, M), Num(551, 0), Num(552, 0)})}),
    Elem(560, "map_cell_bit29", {At(L, kNone, {Obj(553, M), Num(551, 0), Num(552, 0)})}),
    Elem(561, "map_cell_bit30", {At(L, kNone, {Obj(553, M), Num(551, 0), Num(552, 0)})}),
    Elem(562, "map_cell_bit31", {At(L, kNone, {Obj(553, M), Num(551, 0), Num(552, 0)})}),
    Elem(563, "map_copy_block", {
        At(M, kNone, {
            Obj(553, M), Num(551, 0), Num(552, 0), Obj(564, M), Num(565, 0), Num(566, 0),
            Num(567, 2000000), Num(568, 2000000)})}),
    Param(564, "copy_source_map"),
    Param(565, "copy_source_x"),
    Param(566, "copy_source_y"),
    Param(567, "copy_width"),
    Param(568, "copy_height"),
    Elem(570, "scroll_x", {At(C, Op(N))}),
    Elem(571, "scroll_y", {At(C, Op(N))}),
    Elem(572, "clip_left", {At(C, Op(N)), At(N, kNone)}),
    Elem(573, "clip_bottom", {At(C, Op(N)), At(N, kNone)}),
    Elem(574, "clip_right", {At(C, Op(N)), At(N, kNone)}),
    Elem(575, "clip_top", {At(C, Op(N)), At(N, kNone)}),
    Elem(576, "console_mode", {At(C, kNone), At(L, kNone)}),
    Elem(577, "console_write", {At(C, Op(T))}),
    Elem(578, "console_read", {At(T, kNone)}),
    Elem(579, "console_error", {At(C, Op(T))}),
    Elem(580, "command_line_parameter", {At(T, Op(N))}),
    Elem(581, "executable_path", {At(T, kNone)}),
    Elem(582, "run_program", {At(C, Op(T))}),
    Elem(583, "run_program_wait", {At(C, Op(T)), At(N, Op(T))}),
    Elem(585, "joystick_x", {At(N, Op(N))}),
    Elem(586, "joystick_y", {At(N, Op(N))}),
    Elem(587, "joystick_z", {At(N, Op(N))}),
    Elem(588, "joystick_button1", {At(L, Op(N))}),
    Elem(589, "joystick_button2", {At(L, Op(N))}),
    Elem(590, "joystick_button3", {At(L, Op(N))}),
    Elem(591, "joystick_button4", {At(L, Op(N))}),
    // The command forms of 593 and 596 to 600 are this runtime's own: they
    // select an existing window object, move and size it, and set its text.
    Elem(593, "current_object", {At(C, Op(N)), At(N, kNone)}),
    Elem(595, "create_window", {At(N, kNone)}),
    Elem(596, "object_x", {At(C, Op(N)), At(N, kNone)}),
    Elem(597, "object_y", {At(C, Op(N)), At(N, kNone)}),
    Elem(598, "object_width", {At(C, Op(N)), At(N, kNone)}),
    Elem(599, "object_height", {At(C, Op(N)), At(N, kNone)}),
    Elem(600, "object_text", {At(C, Op(T)), At(T, kNone)}),
    Elem(601, "object_visible", {At(L, kNone)}),
    Elem(602, "object_disabled", {At(L, kNone)}),
    Elem(603, "create_button", {At(N, kNone)}),
    Elem(604, "object_event", {At(L, kNone)}),
    Elem(605, "create_check_box", {At(N, kNone)}),
    Elem(606, "create_edit", {At(N, kNone)}),
    Elem(607, "create_radio_button", {At(N, kNone)}),
    Elem(609, "create_multiline_edit", {At(N, kNone)}),
    Elem(611, "object_checked", {At(C, Opt(L)), At(L, kNone)}),
    Elem(612, "object_focus", {At(C, Op(N)), At(N, kNone)}),
    Elem(613, "create_default_button", {At(N, kNone)}),
    Elem(614, "create_icon_button", {At(N, kNone)}),
    Elem(615, "create_group_box", {At(N, kNone)}),
    Elem(616, "create_list_box", {At(N, kNone)}),
    Elem(617, "create_text_left", {At(N, kNone)}),
    Elem(618, "create_drop_down_list", {At(N, kNone)}),
    Elem(619, "create_drop_down_combo", {At(N, kNone)}),
    Elem(620, "font_bold", {At(C, Opt(L)), At(L, kNone)}),
    Elem(621, "font_fixed", {At(C, Opt(L)), At(L, kNone)}),
    Elem(622, "create_radio_group", {At(N, kNone)}),
    Elem(624, "object_add_item", {At(C, Op(T))}),
    Elem(625, "object_clear_items", {At(C, kNone)}),
    Elem(626, "create_combo_box", {At(N, kNone)}),
    Elem(627, "create_three_state_box", {At(N, kNone)}),
    Elem(628, "object_indeterminate", {At(C, Opt(L)), At(L, kNone)}),
    Elem(629, "create_window_no_menu", {At(N, kNone)}),
    Elem(630, "object_icon", {At(C, Op(I)), At(I, kNone)}),
    Elem(631, "create_static_icon", {At(N, kNone)}),
    Elem(632, "sprite_load", {At(C, Op(S)), At(S, kNone)}),
    Elem(633, "two_pi", {At(N, Const(6.283185307179586))}),
    Elem(634, "one_pixel", {At(N, Const(0.03125))}),
    Elem(635, "minus_one", {At(N, Const(-1))}),
    Elem(636, "sprite_phase", {At(C, Assign(N)), At(N, kVar)}),
    Elem(637, "sprite_indicator", {At(C, Assign(N)), At(N, kVar)}),
    Elem(638, "full_screen", {At(C, Opt(L)), At(L, kNone)}),
    Elem(639, "clear_keys", {At(C, kNone)}),
    Elem(640, "sound_position", {At(C, Op(N)), At(N, kNone)}),
    Elem(641, "sound_paused", {At(C, Opt(L)), At(L, kNone)}),
    Elem(642, "file_list", {At(T, Opt(T))}),
    Elem(643, "map_equal", {At(L, List(M))}),
    Elem(644, "picture_equal", {At(L, List(P))}),
    Elem(645, "sprite_equal", {At(L, List(S))}),
    Elem(646, "sound_equal", {At(L, List(W))}),
    Elem(647, "music_equal", {At(L, List(U))}),
    Elem(683, "increment", {At(N, Op(N))}),
    Elem(684, "decrement", {At(N, Op(N))}),
    Elem(685, "create_text_center", {At(N, kNone)}),
    Elem(686, "second_object", {At(C, Op(N)), At(N, kNone)}),
    Elem(687, "picture_width", {At(N, Op(P))}),
    Elem(688, "picture_height", {At(N, Op(P))}),
    Elem(689, "picture_mirror_x", {At(P, Op(P))}),
    Elem(690, "picture_mirror_y", {At(P, Op(P))}),
    Elem(692, "picture_scale", {
        At(P, kNone, {
            Obj(693, P), Num(694, 2000000), Num(695, 2000000), Bool(696, false),
            Bool(697, true)})}),
    Param(693, "scale_picture"),
    Param(694, "scale_width"),
    Param(695, "scale_height"),
    Param(696, "smooth"),
    Param(697, "dither"),
    Elem(699, "create_static_picture", {At(N, kNone)}),
    Elem(700, "object_picture", {At(C, Op(P)), At(P, kNone)}),
    Elem(701, "create_rich_edit", {At(N, kNone)}),
    Elem(702, "font_height", {At(C, Op(N)), At(N, kNone)}),
    Elem(703, "font_italic", {At(C, Opt(L)), At(L, kNone)}),
    Elem(704, "font_underline", {At(C, Opt(L)), At(L, kNone)}),
    Elem(705, "font_strikeout", {At(C, Opt(L)), At(L, kNone)}),
    Elem(706, "font_serif", {At(C, Opt(L)), At(L, kNone)}),
    Elem(707, "font_width", {At(C, Op(N)), At(N, kNone)}),
    Elem(708, "font_angle", {At(C, Op(N)), At(N, kNone)}),
    Elem(709, "create_text_right", {At(N, kNone)}),
    Elem(710, "text_color", {At(C, Op(N)), At(N, kNone)}),
    Elem(711, "background_color", {At(C, Op(N)), At(N, kNone)}),
    Param(713, "play_speed"),
    Elem(714, "sound_tag", {At(C, Op(N)), At(N, kNone)}),
    Elem(715, "open_file_dialog", {
        At(T, kNone, {Obj(519, T), Obj(721, T), Obj(719, T), Obj(720, T)})}),
    Elem(716, "save_file_dialog", {
        At(T, kNone, {Obj(519, T), Obj(721, T), Obj(719, T), Obj(720, T)})}),
    Elem(717, "empty_text", {At(T, kNone)}),
    Elem(718, "empty_text_alt", {At(T, kNone)}),
    Param(719, "filter_patterns"),
    Param(720, "initial_file"),
    Param(721, "filter_names"),
    Elem(722, "picture_brightness", {
        At(P, kNone, {Obj(723, P), Num(724, 1), Bool(697, false)})}),
    Param(723, "brightness_picture"),
    Param(724, "brightness_factor"),
    Elem(725, "picture_rotate", {
        At(P, kNone, {Obj(726, P), Num(727, 0), Bool(696, false), Bool(697, true)})}),
    Param(726, "rotate_picture"),
    Param(727, "rotate_angle"),
    Elem(728, "sound_to_pcm", {At(W, Op(W))}),
    Elem(729, "file_text_16bit", {At(L, kNone)}),
    Elem(730, "picture_from_map", {At(P, Op(M))}),
    Elem(731, "picture_from_icon", {At(P, Op(I))}),
    Elem(733, "bit_and", {At(N, List(N))}),
    Elem(734, "bit_or", {At(N, List(N))}),
    Elem(735, "bit_xor", {At(N, List(N))}),
    Elem(736, "bit_not", {At(N, Op(N))}),
    Elem(737, "all_bits", {At(N, Const(4294967295))}),
    Elem(738, "bit_rotate_left", {At(N, Op(N))}),
    Elem(739, "bit_rotate_right", {At(N, Op(N))}),
    Elem(740, "mouse_over_object", {At(L, Op(N))}),
    Elem(741, "object_client_width", {At(N, kNone)}),
    Elem(742, "object_client_height", {At(N, kNone)}),
    Elem(743, "font_code_page", {At(C, Op(N)), At(N, kNone)}),
    Elem(744, "user_font", {At(C, Op(T)), At(T, kNone)}),
    Elem(745, "font_list", {At(T, kNone)}),
    Elem(746, "new_map", {At(M, kNone, {Num(747, 0), Num(748, 0)})}),
    Param(747, "new_map_width"),
    Param(748, "new_map_height"),
    Elem(749, "always_on_top", {At(C, Op(L)), At(L, kNone)}),
    Elem(751, "file_alias", {At(C, Op(T)), At(T, kNone)}),
    Elem(765, "picture_mask", {At(P, kNone, {Obj(766, P), Obj(767, P)})}),
    Param(766, "source_picture"),
    Param(767, "mask_picture"),
    Elem(768, "void_number", {At(C, Op(N))}),
    Elem(769, "create_plain_rich_edit", {At(N, kNone)}),
    Elem(770, "frame_sizeable", {At(C, Op(L)), At(L, kNone)}),
    Elem(771, "window_flag", {At(C, Op(L)), At(L, kNone)}),
    Elem(772, "window_maximized", {At(C, Op(L)), At(L, kNone)}),
    Elem(773, "window_minimized", {At(C, Op(L)), At(L, kNone)}),
    Elem(774, "create_progress_bar", {At(N, kNone)}),
    Elem(775, "create_trackbar_horizontal", {At(N, kNone)}),
    Elem(776, "create_trackbar_vertical", {At(N, kNone)}),
    Elem(777, "object_position", {At(C, Op(N)), At(N, kNone)}),
    Elem(794, "video_mode", {At(C, Op(T)), At(T, kNone)}),
    Elem(795, "dialog_graphics", {At(C, Op(L)), At(L, kNone)}),
    Elem(885, "window_active", {At(C, Op(L)), At(L, kNone)}),
    Elem(886, "vector_length", {At(N, kNone, {Num(888, 0), Num(889, 0)})}),
    Elem(887, "vector_angle", {At(N, kNone, {Num(888, 0), Num(889, 0)})}),
    Param(888, "vector_x"),
    Param(889, "vector_y"),
    Elem(890, "file_bool", {At(C, Op(L)), At(L, kNone)}),
    Elem(892, "precise_timer", {At(N, kNone)}),
    Param(928, "color_opacity"),
    Elem(936, "text_block", {
        At(T, kNone, {Num(937, 0), Num(938, 0), Num(939, -1), Num(940, -1), Obj(292, T)})}),
    Param(937, "text_block_line1"),
    Param(938, "text_block_column1"),
    Param(939, "text_block_line2"),
    Param(940, "text_block_column2"),
    Elem(941, "object_column", {At(C, Op(N)), At(N, kNone)}),
    Elem(942, "create_toggle_button", {At(N, kNone)}),
    Elem(943, "create_list_view", {At(N, Op(T))}),
    Elem(944, "column_width", {At(C, Op(N)), At(N, kNone)}),
    Elem(946, "column_alignment", {At(C, Op(N)), At(N, kNone)}),
    Elem(947, "create_scroll_bar_horizontal", {At(N, kNone)}),
    Elem(948, "create_scroll_bar_vertical", {At(N, kNone)}),
    Elem(949, "picture_swap_colors", {
        At(P, kNone, {Obj(766, P), Num(950, 16777215), Num(951, 0)})}),
    Param(950, "swap_color_a"),
    Param(951, "swap_color_b"),
    Elem(952, "picture_replace_color", {
        At(P, kNone, {Obj(766, P), Num(953, 16777215), Num(954, 0)})}),
    Param(953, "replace_old_color"),
    Param(954, "replace_new_color"),
    Elem(955, "print_picture", {At(C, Op(P)), At(L, Op(P))}),
    Elem(1012, "create_tab_control", {At(N, kNone)}),
};

// ---- checks and flattening --------------------------------------------------

constexpr int kEntryCount = static_cast<int>(std::size(kRows));

// Codes stay below this bound, so that per-code facts fit small arrays.
constexpr int kCodeLimit = 1024;

constexpr bool CodesInRange() {
  for (const EntryRow& entry : kRows) {
    if (entry.code < 0 || entry.code >= kCodeLimit) return false;
  }
  return true;
}
static_assert(CodesInRange(), "a function code outside 0 .. 1023");

// Position of each code's row, -1 for codes without one.
constexpr std::array<int16_t, kCodeLimit> IndexCodes() {
  std::array<int16_t, kCodeLimit> index{};
  index.fill(-1);
  for (int e = 0; e < kEntryCount; ++e) index[kRows[e].code] = static_cast<int16_t>(e);
  return index;
}
constexpr std::array<int16_t, kCodeLimit> kRowIndex = IndexCodes();

constexpr std::array<bool, kCodeLimit> MarkParameterCodes() {
  std::array<bool, kCodeLimit> marked{};
  for (const EntryRow& entry : kRows) {
    for (int l = 0; l < entry.layout_count && l < kCodeTypeCount; ++l) {
      const LayoutRow& layout = entry.layouts[l];
      for (int p = 0; p < layout.parameter_count && p < kMaxLayoutParameters; ++p) {
        const int code = layout.parameters[p].code;
        if (code >= 0 && code < kCodeLimit) marked[code] = true;
      }
    }
  }
  return marked;
}
constexpr std::array<bool, kCodeLimit> kIsParameterCode = MarkParameterCodes();

// Every rule the lookups and the builder rely on; a bad row fails the build.
constexpr bool TableIsSound() {
  int elements = 0;
  for (int e = 0; e < kEntryCount; ++e) {
    const EntryRow& entry = kRows[e];
    if (e > 0 && kRows[e - 1].code >= entry.code) return false;  // sorted, unique
    if (entry.name.empty()) return false;
    if (entry.layout_count > kCodeTypeCount) return false;
    // A parameter-only row must really be some element's parameter.
    if (entry.roles == 0 && !kIsParameterCode[entry.code]) return false;
    if (entry.layout_count > 0) ++elements;
    for (int l = 0; l < entry.layout_count; ++l) {
      const LayoutRow& layout = entry.layouts[l];
      // One layout per context, in context order.
      if (l > 0 && entry.layouts[l - 1].context >= layout.context) return false;
      if (layout.parameter_count > kMaxLayoutParameters) return false;
      for (int p = 0; p < layout.parameter_count; ++p) {
        const FuncParameter& parameter = layout.parameters[p];
        if (parameter.code < 0 || parameter.code >= kCodeLimit) return false;
        const int key = kRowIndex[parameter.code];
        if (key < 0 || kRows[key].layout_count != 0) return false;  // keys are never elements
        for (int q = 0; q < p; ++q) {
          if (layout.parameters[q].code == parameter.code) return false;
        }
      }
    }
  }
  return elements == kElementFuncCodeCount;
}
static_assert(TableIsSound(), "the function code table breaks one of its rules");

constexpr int CountLayouts() {
  int count = 0;
  for (const EntryRow& entry : kRows) count += entry.layout_count;
  return count;
}

constexpr int CountParameters() {
  int count = 0;
  for (const EntryRow& entry : kRows) {
    for (int l = 0; l < entry.layout_count; ++l) count += entry.layouts[l].parameter_count;
  }
  return count;
}

constexpr int kLayoutCount = CountLayouts();
constexpr int kParameterCount = CountParameters();

constexpr std::array<FuncParameter, kParameterCount> FlattenParameters() {
  std::array<FuncParameter, kParameterCount> out{};
  int next = 0;
  for (const EntryRow& entry : kRows) {
    for (int l = 0; l < entry.layout_count; ++l) {
      const LayoutRow& layout = entry.layouts[l];
      for (int p = 0; p < layout.parameter_count; ++p) out[next++] = layout.parameters[p];
    }
  }
  return out;
}

constexpr std::array<FuncParameter, kParameterCount> kParameters = FlattenParameters();

constexpr std::array<FuncLayout, kLayoutCount> FlattenLayouts() {
  std::array<FuncLayout, kLayoutCount> out{};
  int next = 0;
  int next_parameter = 0;
  for (const EntryRow& entry : kRows) {
    for (int l = 0; l < entry.layout_count; ++l) {
      const LayoutRow& layout = entry.layouts[l];
      const FuncParameter* parameters =
          layout.parameter_count > 0 ? &kParameters[next_parameter] : nullptr;
      out[next++] = FuncLayout{layout.context,       layout.shape.kind,
                               layout.shape.operand, layout.shape.constant,
                               parameters,           static_cast<uint8_t>(layout.parameter_count)};
      next_parameter += layout.parameter_count;
    }
  }
  return out;
}

constexpr std::array<FuncLayout, kLayoutCount> kLayouts = FlattenLayouts();

constexpr std::array<FuncCodeInfo, kEntryCount> FlattenEntries() {
  std::array<FuncCodeInfo, kEntryCount> out{};
  int next_layout = 0;
  for (int e = 0; e < kEntryCount; ++e) {
    const EntryRow& entry = kRows[e];
    uint8_t roles = entry.roles;
    if (kIsParameterCode[entry.code]) roles |= kFuncParameter;
    const FuncLayout* layouts = entry.layout_count > 0 ? &kLayouts[next_layout] : nullptr;
    out[e] = FuncCodeInfo{entry.code, entry.name, roles, layouts,
                          static_cast<uint8_t>(entry.layout_count)};
    next_layout += entry.layout_count;
  }
  return out;
}

constexpr std::array<FuncCodeInfo, kEntryCount> kEntries = FlattenEntries();

constexpr std::array<uint16_t, kEntryCount> SortByName() {
  std::array<uint16_t, kEntryCount> order{};
  for (int e = 0; e < kEntryCount; ++e) order[e] = static_cast<uint16_t>(e);
  std::sort(order.begin(), order.end(), [](uint16_t a, uint16_t b) {
    return kEntries[a].name < kEntries[b].name;
  });
  return order;
}

constexpr std::array<uint16_t, kEntryCount> kNameOrder = SortByName();

constexpr bool NamesAreUnique() {
  for (int i = 1; i < kEntryCount; ++i) {
    if (kEntries[kNameOrder[i - 1]].name == kEntries[kNameOrder[i]].name) return false;
  }
  return true;
}
static_assert(NamesAreUnique(), "two function codes share a name");

// ---- what each code does, in one line -------------------------------------
//
// For docs/elements.md and `kolvo-build --list`; sorted by code. A parameter's
// line says what it supplies and in which unit.
struct DescriptionRow {
  int16_t code;
  std::string_view text;
};

constexpr DescriptionRow kDescriptions[] = {
#include "base/func_code_descriptions.inc"
};

constexpr bool DescriptionsAreSound() {
  for (size_t i = 0; i < std::size(kDescriptions); ++i) {
    if (i > 0 && kDescriptions[i - 1].code >= kDescriptions[i].code) return false;
    const int code = kDescriptions[i].code;
    if (code < 0 || code >= kCodeLimit || kRowIndex[code] < 0) return false;
  }
  return true;
}
static_assert(DescriptionsAreSound(), "descriptions out of code order or for a code without a row");

}  // namespace

std::span<const FuncCodeInfo> AllFuncCodes() { return kEntries; }

std::string_view FuncCodeDescription(int code) {
  const auto found = std::lower_bound(
      std::begin(kDescriptions), std::end(kDescriptions), code,
      [](const DescriptionRow& row, int wanted) { return row.code < wanted; });
  return found != std::end(kDescriptions) && found->code == code ? found->text : std::string_view();
}

namespace detail {
std::span<const uint16_t> FuncCodeNameOrder() { return kNameOrder; }
}  // namespace detail

}  // namespace kolvo
