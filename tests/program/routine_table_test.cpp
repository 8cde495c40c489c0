// The routine table and the pending elements against the function code
// table: every binding is for an element the catalogue accepts in that
// context with a layout that takes a bound routine, no pair is bound twice,
// and every pending element is a real (code, context) pair.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "base/func_codes.h"
#include "program/pending_elements.h"
#include "program/routine_groups.h"
#include "program/routine_table.h"

namespace kolvo {
namespace {

std::string Pair(int code, CodeType context) {
  return std::to_string(code) + " " + std::string(1, CodeTypeLetter(context));
}

bool TakesABoundRoutine(LayoutKind kind) {
  return kind == LayoutKind::kNone || kind == LayoutKind::kOperand ||
         kind == LayoutKind::kOptionalOperand || kind == LayoutKind::kOperandList;
}

TEST(RoutineTableTest, EveryBindingFitsTheCatalogueOnce) {
  std::map<std::pair<int, int>, int> seen;
  for (RoutineBindingGroup group : AllRoutineBindingGroups()) {
    for (const RoutineBinding& binding : group()) {
      SCOPED_TRACE(Pair(binding.code, binding.context));
      const FuncLayout* layout = FindFuncLayout(binding.code, binding.context);
      ASSERT_NE(layout, nullptr) << "bound but not accepted in this context";
      EXPECT_TRUE(TakesABoundRoutine(layout->kind)) << "the compiler lays this element out itself";
      EXPECT_NE(binding.routine.Address(), nullptr);
      if (layout->kind == LayoutKind::kOptionalOperand || layout->kind == LayoutKind::kOperandList) {
        EXPECT_NE(binding.alternate.Address(), nullptr) << "no routine without operand / for one";
      }
      const std::pair<int, int> key{binding.code, static_cast<int>(binding.context)};
      EXPECT_EQ(++seen[key], 1) << "bound twice";
      EXPECT_EQ(FindRoutineBinding(binding.code, binding.context), &binding);
    }
  }
  EXPECT_FALSE(seen.empty());
}

TEST(RoutineTableTest, UnboundPairsFindNothing) {
  struct Case {
    int code;
    CodeType context;
  };
  // Codes outside the table, and pairs the compiler lays out itself.
  for (const Case& c : {Case{-1, CodeType::kNumber}, Case{9999, CodeType::kCommand},
                        Case{1024, CodeType::kLogic}, Case{43, CodeType::kNumber},
                        Case{47, CodeType::kCommand}, Case{16, CodeType::kNumber},
                        Case{39, CodeType::kLogic}}) {
    SCOPED_TRACE(Pair(c.code, c.context));
    EXPECT_EQ(FindRoutineBinding(c.code, c.context), nullptr);
  }
}

TEST(PendingElementsTest, EveryPendingPairIsAnElementOfTheCatalogue) {
  // Empty once every element is built; each pair listed must be sound.
  const auto pending = PendingElements();
  for (size_t k = 0; k < pending.size(); ++k) {
    const PendingElement& element = pending[k];
    SCOPED_TRACE(Pair(element.code, element.context));
    const FuncLayout* layout = FindFuncLayout(element.code, element.context);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(PendingLayout(static_cast<int32_t>(k)), layout);
    EXPECT_EQ(PendingElementIndex(element.code, element.context), static_cast<int32_t>(k));
    EXPECT_NE(layout->kind, LayoutKind::kCall);
    EXPECT_NE(layout->kind, LayoutKind::kConstant);
    if (k > 0) {
      const PendingElement& before = pending[k - 1];
      EXPECT_TRUE(before.code < element.code ||
                  (before.code == element.code && before.context < element.context))
          << "out of order";
    }
  }
  EXPECT_EQ(PendingElementIndex(43, CodeType::kNumber), -1);
  EXPECT_EQ(PendingElementIndex(305, CodeType::kNumber), -1);
  EXPECT_EQ(PendingLayout(-1), nullptr);
  EXPECT_EQ(PendingLayout(static_cast<int32_t>(pending.size())), nullptr);
}

TEST(PendingElementsTest, EveryContextHasAStandIn) {
  for (int t = 0; t < kCodeTypeCount; ++t) {
    EXPECT_NE(PendingRoutineFor(static_cast<CodeType>(t)).Address(), nullptr);
  }
}

}  // namespace
}  // namespace kolvo
