// Every element of the function code table compiles: in each context that
// accepts it, an element whose routine comes from a binding compiles to that
// routine or to the pending stand-in, and the forms the compiler lays out
// itself without a definition (constants, digits, colours, the case) emit
// code. Variable uses and calls are laid out from the definition they
// refer to and have their own tests. The walk reads the table, the routine
// groups and the pending list as they are, so it follows both as elements
// are built.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/code_array.h"
#include "base/func_codes.h"
#include "program/compiler.h"
#include "program/pending_elements.h"
#include "program/routine_table.h"
#include "tests/program/program_tree_builder.h"
#include "values/program_stacks.h"

namespace kolvo::test {
namespace {

bool TakesABoundRoutine(LayoutKind kind) {
  return kind == LayoutKind::kNone || kind == LayoutKind::kOperand ||
         kind == LayoutKind::kOptionalOperand || kind == LayoutKind::kOperandList;
}

bool LaidOutByTheCompiler(LayoutKind kind) {
  return kind == LayoutKind::kConstant || kind == LayoutKind::kTextNumber ||
         kind == LayoutKind::kColorConstant || kind == LayoutKind::kCase;
}

// GLOBAL definitions, one per value type in CodeType order from kNumber, so
// that a variable read of type t refers to GLOBAL index t - 1.
constexpr int kDefinitionCodes[] = {43, 63, 51, 44, 246, 48, 49, 45, 46};

int32_t GlobalIndexOf(CodeType type) { return static_cast<int32_t>(type) - 1; }

// A child that compiles as `type`: a read of that type's variable, or for a
// command block the assignment of the number variable to itself.
Node OperandOf(CodeType type) {
  if (type == CodeType::kCommand) {
    return G(43, GlobalIndexOf(CodeType::kNumber), {G(43, GlobalIndexOf(CodeType::kNumber))});
  }
  return G(kDefinitionCodes[GlobalIndexOf(type)], GlobalIndexOf(type));
}

std::string Pair(int code, CodeType context) {
  return std::to_string(code) + " " + std::string(1, CodeTypeLetter(context));
}

class ElementCoverageTest : public CompilerTest {
 protected:
  // Compiles `element` as PROGRAM root 0 in `context`; the first item
  // emitted, or null when nothing was.
  const CodeItem* CompileAlone(const Node& element, CodeType context) {
    ResetCompiler();
    ClearProgramStacks();
    Stacks.numbers.PushValue(0.0);
    Stacks.bools.PushValue(uint8_t{0});
    Stacks.texts.PushNew();
    Stacks.icons.PushNew();
    Stacks.pictures.PushNew();
    Stacks.maps.PushNew();
    Stacks.sprites.PushNew();
    Stacks.sounds.PushNew();
    Stacks.musics.PushNew();
    std::vector<Node> globals;
    for (int code : kDefinitionCodes) globals.push_back(Def(code, 0));
    Load(globals, {}, {element});
    const int32_t start = ProgramCode.length();
    if (!CompileFunctionFor(context)(0) || ProgramCode.length() == start) return nullptr;
    return &ProgramCode[start];
  }
};

TEST_F(ElementCoverageTest, EveryElementInEveryContextCompilesToSomething) {
  int walked = 0;
  for (const FuncCodeInfo& info : AllFuncCodes()) {
    if (!info.IsElement()) continue;
    for (const FuncLayout& layout : info.Layouts()) {
      const CodeType context = layout.context;
      SCOPED_TRACE(Pair(info.code, context));
      if (TakesABoundRoutine(layout.kind)) {
        // The list size is a constant of the list its definition belongs to.
        if (info.code == 255 && context == CodeType::kNumber) continue;
        std::vector<Node> children;
        if (layout.kind != LayoutKind::kNone) children.push_back(OperandOf(layout.operand_type));
        Node element = E(info.code, std::move(children));
        // "Moving" addresses the sprite it asks about.
        if (info.code == 253) element = G(253, GlobalIndexOf(CodeType::kSprite));
        const CodeItem* first = CompileAlone(element, context);
        if (first == nullptr) {
          ADD_FAILURE() << "compiles to nothing: bind its routine or list it as pending";
          continue;
        }
        const void* emitted = first->routine.Address();
        // Text constants and the sprite property are laid out by the compiler.
        if ((info.code == 64 && context == CodeType::kText) || info.code == 253) {
          ++walked;
          continue;
        }
        if (const RoutineBinding* binding = FindRoutineBinding(info.code, context)) {
          EXPECT_TRUE(emitted == binding->routine.Address() ||
                      emitted == binding->alternate.Address())
              << "compiled to a routine that is not its own";
          EXPECT_LT(PendingElementIndex(info.code, context), 0)
              << "bound and still listed as pending";
        } else {
          EXPECT_GE(PendingElementIndex(info.code, context), 0);
          EXPECT_EQ(emitted, PendingRoutineFor(context).Address());
        }
        ++walked;
      } else if (LaidOutByTheCompiler(layout.kind)) {
        std::vector<Node> children;
        if (layout.kind == LayoutKind::kCase) {
          children.push_back(E(12, {OperandOf(CodeType::kNumber)}));
        }
        EXPECT_NE(CompileAlone(E(info.code, std::move(children)), context), nullptr)
            << "compiles to nothing";
        ++walked;
      }
    }
  }
  // The walk really went through the table, whatever its size.
  EXPECT_GT(walked, 0);
}

// The check itself catches a dropped element: an unknown code in a context
// compiles to nothing, and so does a bound element switched off.
TEST_F(ElementCoverageTest, ADroppedElementIsSeen) {
  EXPECT_EQ(CompileAlone(E(9999), CodeType::kLogic), nullptr);
  EXPECT_EQ(CompileAlone(E(65), CodeType::kCommand), nullptr);
  EXPECT_NE(CompileAlone(E(65), CodeType::kLogic), nullptr);
}

}  // namespace
}  // namespace kolvo::test
