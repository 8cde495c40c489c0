#pragma once
// Hand-built threaded code for the function routine tests: an expression is
// a small tree of elements, laid out as the compiler lays it out (an item,
// then its operands' code; operand lists with each member's skip distance),
// evaluated by the cursor discipline, and checked to leave ExecPointer right
// after its code.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "base/code.h"
#include "base/func_codes.h"
#include "program/routine_table.h"
#include "functions/function_bindings.h"
#include "values/icon_value.h"
#include "values/map_value.h"
#include "values/picture_value.h"
#include "values/sound_value.h"
#include "values/sprite_value.h"
#include "values/text_value.h"
#include "tests/support/hand_built_code.h"

namespace kolvo::test {

struct Element {
  Element() = default;
  Element(Routine r, int32_t first = 0, int32_t second = -1) : routine(r), p1(first), p2(second) {}

  Routine routine;
  int32_t p1 = 0;
  int32_t p2 = -1;
  bool operand_list = false;
  std::vector<Element> operands;
};

// ---- leaf routines -------------------------------------------------------

inline uint8_t LogicConstantRoutine() { return static_cast<uint8_t>(OwnItem().p1); }

// Object constants: p1 indexes a table of values owned by the test.
inline std::vector<TextValue>& TextConstants() {
  static std::vector<TextValue> values;
  return values;
}
inline std::vector<IconValue>& IconConstants() {
  static std::vector<IconValue> values;
  return values;
}
inline std::vector<PictureValue>& PictureConstants() {
  static std::vector<PictureValue> values;
  return values;
}
inline std::vector<MapValue>& MapConstants() {
  static std::vector<MapValue> values;
  return values;
}
inline std::vector<SpriteValue>& SpriteConstants() {
  static std::vector<SpriteValue> values;
  return values;
}
inline std::vector<SoundValue>& SoundConstants() {
  static std::vector<SoundValue> values;
  return values;
}
inline void TextConstantRoutine(TextValue& result) { result = TextConstants()[OwnItem().p1]; }
inline void IconConstantRoutine(IconValue& result) { result = IconConstants()[OwnItem().p1]; }
inline void PictureConstantRoutine(PictureValue& result) {
  result = PictureConstants()[OwnItem().p1];
}
inline void MapConstantRoutine(MapValue& result) { result = MapConstants()[OwnItem().p1]; }
inline void SpriteConstantRoutine(SpriteValue& result) { result = SpriteConstants()[OwnItem().p1]; }
inline void SoundConstantRoutine(SoundValue& result) { result = SoundConstants()[OwnItem().p1]; }

// Probes count their evaluations; the number probe yields its p1, the logic
// probe its p1 as a logical value, the picture probe the empty picture.
inline int& ProbeCalls() {
  static int calls = 0;
  return calls;
}
inline double NumberProbeRoutine() {
  ++ProbeCalls();
  return OwnItem().p1;
}
inline uint8_t LogicProbeRoutine() {
  ++ProbeCalls();
  return static_cast<uint8_t>(OwnItem().p1);
}
inline void PictureProbeRoutine(PictureValue& result) {
  ++ProbeCalls();
  result = PictureValue();
}

// ---- elements ------------------------------------------------------------

inline Element Num(double value) {
  uint32_t halves[2];
  std::memcpy(halves, &value, sizeof value);
  return {NumberConstantRoutine, static_cast<int32_t>(halves[0]), static_cast<int32_t>(halves[1])};
}
inline Element Bool(bool value) { return {LogicConstantRoutine, value ? 1 : 0}; }
inline Element NumberProbe(int32_t value) { return {NumberProbeRoutine, value}; }
inline Element LogicProbe(bool value) { return {LogicProbeRoutine, value ? 1 : 0}; }
inline Element PictureProbe() { return {PictureProbeRoutine}; }

template <class Value>
int32_t Keep(std::vector<Value>& table, const Value& value) {
  table.push_back(value);
  return static_cast<int32_t>(table.size() - 1);
}
inline Element Text(const std::string& bytes) {
  return {TextConstantRoutine,
          Keep(TextConstants(), TextValue::FromBytes(bytes.data(), static_cast<int32_t>(bytes.size())))};
}
inline Element Icon(const IconValue& v) { return {IconConstantRoutine, Keep(IconConstants(), v)}; }
inline Element Picture(const PictureValue& v) {
  return {PictureConstantRoutine, Keep(PictureConstants(), v)};
}
inline Element Map(const MapValue& v) { return {MapConstantRoutine, Keep(MapConstants(), v)}; }
inline Element Sprite(const SpriteValue& v) { return {SpriteConstantRoutine, Keep(SpriteConstants(), v)}; }
inline Element Sound(const SoundValue& v) { return {SoundConstantRoutine, Keep(SoundConstants(), v)}; }

// The one binding of (code, context) among `groups`; fails the test when
// there is none.
inline const RoutineBinding* FindBinding(std::span<const RoutineBindingGroup> groups, int code,
                                         CodeType context) {
  for (RoutineBindingGroup group : groups) {
    for (const RoutineBinding& binding : group()) {
      if (binding.code == code && binding.context == context) return &binding;
    }
  }
  ADD_FAILURE() << "no binding for " << code << " in context " << CodeTypeLetter(context);
  return nullptr;
}

// The element of `code` in `context`, bound by one of `groups`, with the
// given operands, shaped by the code's layout: an operand list uses the
// one-operand form for one operand, an optional operand the routine without
// operand when none is given, and named parameters are the operands in the
// layout's order.
inline Element CallIn(std::span<const RoutineBindingGroup> groups, int code, CodeType context,
                      std::vector<Element> operands) {
  Element element;
  const RoutineBinding* binding = FindBinding(groups, code, context);
  const FuncLayout* layout = FindFuncLayout(code, context);
  if (binding == nullptr || layout == nullptr) {
    ADD_FAILURE() << "code " << code << " has no layout in this context";
    return Num(0);
  }
  element.routine = binding->routine;
  switch (layout->kind) {
    case LayoutKind::kOperandList:
      if (operands.size() == 1) {
        element.routine = binding->alternate;
      } else {
        element.p1 = static_cast<int32_t>(operands.size()) - 1;
        element.operand_list = true;
      }
      break;
    case LayoutKind::kOptionalOperand:
      if (operands.empty()) element.routine = binding->alternate;
      break;
    case LayoutKind::kOperand:
      EXPECT_EQ(operands.size(), 1u) << code;
      break;
    default:
      EXPECT_EQ(operands.size(), layout->parameter_count) << code;
      break;
  }
  element.operands = std::move(operands);
  return element;
}

// The elements of the function groups.
inline Element Call(int code, CodeType context, std::vector<Element> operands) {
  return CallIn(FunctionBindingGroups(), code, context, std::move(operands));
}
inline Element N(int code, std::vector<Element> operands) {
  return Call(code, CodeType::kNumber, std::move(operands));
}
inline Element L(int code, std::vector<Element> operands) {
  return Call(code, CodeType::kLogic, std::move(operands));
}
inline Element C(int code, std::vector<Element> operands) {
  return Call(code, CodeType::kCommand, std::move(operands));
}

// The code of `element`, followed by one guard item. The guard's skip
// distance of 1 makes a skip that wrongly starts at the end of the code land
// beyond the guard, where the end check sees it.
class Code {
 public:
  explicit Code(const Element& element) {
    Emit(element);
    items_.push_back(CodeItem{Routine(), 0, -1, 1});
  }

  template <class Evaluate>
  auto Run(Evaluate evaluate) {
    ExecPointer = items_.data();
    const auto result = evaluate();
    EXPECT_EQ(ExecPointer - items_.data(), size()) << "ExecPointer does not end after the code";
    return result;
  }

  double Number() { return Run([] { return EvaluateNumber(); }); }
  uint8_t Logic() { return Run([] { return EvaluateLogic(); }); }
  void Command() {
    Run([] {
      EvaluateCommand();
      return 0;
    });
  }
  void Sound(SoundValue& result) {
    Run([&result] {
      EvaluateSound(result);
      return 0;
    });
  }
  int32_t size() const { return static_cast<int32_t>(items_.size()) - 1; }

 private:
  void Emit(const Element& element) {
    items_.push_back(CodeItem{element.routine, element.p1, element.p2, 0});
    std::vector<size_t> members;
    for (const Element& operand : element.operands) {
      members.push_back(items_.size());
      Emit(operand);
    }
    if (element.operand_list) {
      for (size_t start : members) items_[start].p3 = static_cast<int32_t>(items_.size() - start);
    }
  }

  std::vector<CodeItem> items_;
};

inline double EvaluateNumberElement(const Element& element) { return Code(element).Number(); }
inline uint8_t EvaluateLogicElement(const Element& element) { return Code(element).Logic(); }
inline SoundValue EvaluateSoundElement(const Element& element) {
  SoundValue result;
  Code(element).Sound(result);
  return result;
}

}  // namespace kolvo::test
