/*
 * Holds the bindings of the function groups against a hand-kept list of codes by context, in both
 * directions: each listed element has exactly one binding, and nothing outside the list is bound.
 * Both tests look at the bindings through BindingsByKey. Adding or removing a binding therefore
 * needs the same change in kOwned.
 */
#include "functions/function_bindings.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "base/func_codes.h"

namespace kolvo {
namespace {

// A code alone does not identify an element: 484 is listed both as a command and as a number, with
// a binding for each.
struct OwnedCodes {
  CodeType context;
  std::vector<int> codes;
};

// Every element whose routine the number, logic and date-time functions
// provide, by context. Constants are laid out by the compiler and have no
// binding; the state tests belong to their subsystems.
const OwnedCodes kOwned[] = {
    {CodeType::kCommand, {484}},
    {CodeType::kNumber,
     {39,  40,  41,  42,  89,  90,  91,  92,  93,  94,  95,  96,  97,  99,  100, 101, 102,
      103, 104, 106, 107, 108, 109, 110, 111, 284, 286, 291, 296, 345, 380, 417, 424, 683,
      684, 687, 688, 733, 734, 735, 736, 738, 739, 886, 887, 484, 485, 486, 487, 495, 496,
      497, 498, 499, 500, 501, 502, 892}},
    {CodeType::kLogic, {29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 239, 240, 288, 643, 644, 645, 646, 647}},
};

// Keeps a list for each key so that a duplicate binding shows up as a second entry instead of
// replacing the first. The pointers refer to the groups' own bindings, which must outlive the map.
std::map<std::pair<int, CodeType>, std::vector<const RoutineBinding*>> BindingsByKey() {
  std::map<std::pair<int, CodeType>, std::vector<const RoutineBinding*>> found;
  for (RoutineBindingGroup group : FunctionBindingGroups()) {
    for (const RoutineBinding& binding : group()) {
      found[{binding.code, binding.context}].push_back(&binding);
    }
  }
  return found;
}

TEST(FunctionBindings, EachOwnedElementHasExactlyOneBindingShapedByItsLayout) {
  const auto found = BindingsByKey();
  for (const OwnedCodes& owned : kOwned) {
    for (int code : owned.codes) {
      SCOPED_TRACE(testing::Message() << code << " in " << CodeTypeName(owned.context));
      const FuncLayout* layout = FindFuncLayout(code, owned.context);
      // Assertions guard what is dereferenced further down: the layout, the map entry and its
      // first binding.
      ASSERT_NE(layout, nullptr) << "the table does not accept this element";
      const auto entry = found.find({code, owned.context});
      ASSERT_NE(entry, found.end());
      ASSERT_EQ(entry->second.size(), 1u);
      const RoutineBinding& binding = *entry->second.front();
      EXPECT_NE(binding.routine.Address(), nullptr);
      // A second routine exactly where the layout has two forms.
      const bool two_forms = layout->kind == LayoutKind::kOperandList ||
                             layout->kind == LayoutKind::kOptionalOperand;
      // Checks both ways: a missing second routine fails, and so does one that the layout has no
      // use for.
      EXPECT_EQ(binding.alternate.Address() != nullptr, two_forms);
    }
  }
}

TEST(FunctionBindings, BindNothingBeyondTheOwnedElements) {
  for (const auto& [key, bindings] : BindingsByKey()) {
    const auto& [code, context] = key;
    bool owned = false;
    for (const OwnedCodes& list : kOwned) {
      // The context has to match as well, so a listed code bound in another context still counts
      // as not owned.
      if (list.context != context) continue;
      for (int c : list.codes) owned = owned || c == code;
    }
    EXPECT_TRUE(owned) << code << " in " << CodeTypeName(context);
  }
}

}  // namespace
}  // namespace kolvo
