/*
 * Runs comparison elements over numbers, texts and object values as hand-built code and checks the
 * logical result. The tests turn operands into constant or probe elements, wrap them with L, and
 * evaluate them through EvaluateLogicElement, which also checks that ExecPointer ends right after
 * the code. A comparison that decides early must therefore still step over the operands it did not
 * evaluate. The probe counter is shared by all tests, so a test that reads it sets it to zero
 * first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/functions/code_builder.h"
#include "tests/support/value_environments.h"

namespace kolvo {
namespace {

using test::L;
using test::Num;
using test::NumberProbe;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Registered during static initialisation, so the environment is set up before the first test
// runs. The test framework takes ownership of the object; it must not be deleted here.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::EmptyValuesEnvironment);

TEST(NumberComparisons, ChainsAndComparisonsAgainstZero) {
  struct Case {
    int code;
    std::vector<double> operands;
    bool expected;
  };
  // The last two rows tell the two ways of chaining apart. For 29 with 1, NaN, 2 the first step
  // succeeds, then 1 is still the left side and fails against 2. For 34 with 1, NaN, 0 the left
  // side moves on to NaN, so the second step is NaN against 0 and succeeds, where 1 against 0
  // would fail.
  const Case cases[] = {
      // One operand: against 0.
      {29, {0}, true},   {29, {0.5}, false}, {30, {0}, false}, {30, {-2}, true},
      {31, {0}, true},   {31, {-1}, false},  {32, {0}, true},  {32, {1}, false},
      {33, {-0.5}, false}, {33, {2}, true},  {34, {-0.5}, true}, {34, {0}, false},
      // Chains.
      {29, {2, 2, 2}, true}, {29, {2, 2, 3}, false},
      {30, {1, 2, 1}, true},  // only neighbours are compared
      {30, {1, 2, 2}, false},
      {31, {3, 3, 2}, true},  {31, {3, 4}, false},
      {32, {1, 1, 2}, true},  {32, {2, 1}, false},
      {33, {3, 2, 1}, true},  {33, {3, 3}, false},
      {34, {1, 2, 3}, true},  {34, {1, 3, 2}, false}, {34, {1, 1}, false},
      // Not a number: equality, less-or-equal and less succeed, the rest fail.
      {29, {kNaN}, true},  {30, {kNaN}, false}, {31, {kNaN}, false},
      {32, {kNaN}, true},  {33, {kNaN}, false}, {34, {kNaN}, true},
      {29, {1, kNaN}, true}, {30, {1, kNaN}, false}, {31, {1, kNaN}, false},
      {32, {1, kNaN}, true}, {33, {1, kNaN}, false}, {34, {1, kNaN}, true},
      // Equality holds the first operand; the others move on.
      {29, {1, kNaN, 2}, false},
      {34, {1, kNaN, 0}, true},
  };
  for (const Case& c : cases) {
    // A row with one operand makes CallIn pick the binding's alternate routine, so this loop
    // covers both the test against 0 and the chains.
    std::vector<test::Element> operands;
    for (double x : c.operands) operands.push_back(Num(x));
    std::string what = std::to_string(c.code) + ":";
    for (double x : c.operands) what += " " + std::to_string(x);
    EXPECT_EQ(test::EvaluateLogicElement(L(c.code, operands)), c.expected ? 1 : 0) << what;
  }
}

// The probe count shows how far evaluation got. In the row for 33, 5 > 3 holds and 3 > 4 fails, so
// three probes have run and the 9 is skipped. In the row for 29 the skipped operand is itself an
// operand list, so the skip has to pass its nested code as well without running the probe inside.
TEST(NumberComparisons, AFailingStepSkipsTheRemainingOperands) {
  struct Case {
    int code;
    std::vector<test::Element> operands;
    bool expected;
    int evaluated_probes;
  };
  const Case cases[] = {
      {34, {Num(1), Num(3), Num(2), NumberProbe(4), NumberProbe(5)}, false, 0},
      {34, {NumberProbe(1), NumberProbe(2), NumberProbe(3)}, true, 3},
      {33, {NumberProbe(5), NumberProbe(3), NumberProbe(4), NumberProbe(9)}, false, 3},
      {29, {Num(2), test::N(39, {Num(1), Num(2)}), test::N(39, {NumberProbe(1), Num(1)})}, false, 0},
      // The failing step is the last: nothing is left to skip.
      {30, {NumberProbe(1), NumberProbe(2), NumberProbe(2)}, false, 3},
  };
  for (const Case& c : cases) {
    // The counter is static and would otherwise carry the previous row's calls into this one.
    test::ProbeCalls() = 0;
    EXPECT_EQ(test::EvaluateLogicElement(L(c.code, c.operands)), c.expected ? 1 : 0) << c.code;
    EXPECT_EQ(test::ProbeCalls(), c.evaluated_probes) << c.code;
  }
}

TEST(TextComparisons, EqualityByBytesAndDescendingByCollation) {
  struct Case {
    int code;
    std::vector<std::string> texts;
    bool expected;
  };
  // The row with "ab\0" gives its length explicitly, since a plain literal would end at the zero
  // byte and make both texts equal. With one operand, 239 succeeds for the empty text and 288 for
  // a text that is not empty.
  const Case cases[] = {
      {239, {""}, true},
      {239, {"a"}, false},
      {239, {"abc", "ABC"}, false},
      {239, {"abc", "abc", "abc"}, true},
      {239, {"abc", "abc", "abd"}, false},
      {239, {"ab", std::string("ab\0", 3)}, false},
      {288, {""}, false},
      {288, {"x"}, true},
      {288, {"b", "a"}, true},
      {288, {"a", "a"}, false},
      {288, {"a", "b"}, false},
      {288, {"c", "b", "a"}, true},
      {288, {"c", "a", "b"}, false},
  };
  for (const Case& c : cases) {
    std::vector<test::Element> operands;
    for (const std::string& t : c.texts) operands.push_back(test::Text(t));
    EXPECT_EQ(test::EvaluateLogicElement(L(c.code, operands)), c.expected ? 1 : 0)
        << c.code << " \"" << c.texts.front() << "\" ...";
  }
}

// Object values compare by body: copies are equal, separately made values
// with the same contents are not, and one operand tests for the empty value.
template <class Value>
void ExpectIdentityComparison(int code, test::Element (*constant)(const Value&), Value made,
                              Value made_alike) {
  SCOPED_TRACE(code);
  // The copy shares its body with made, while made_alike has to come from a separate construction
  // with the same contents. Two default values also compare equal, although they are made
  // separately.
  const Value copy = made;
  struct Case {
    std::vector<Value> operands;
    bool expected;
  };
  const Case cases[] = {
      {{Value()}, true},
      {{made}, false},
      {{made, copy}, true},
      {{made, copy, made}, true},
      {{made, made_alike}, false},
      {{Value(), Value()}, true},
      {{made, Value()}, false},
  };
  for (const Case& c : cases) {
    std::vector<test::Element> operands;
    for (const Value& v : c.operands) operands.push_back(constant(v));
    EXPECT_EQ(test::EvaluateLogicElement(L(code, operands)), c.expected ? 1 : 0)
        << c.operands.size() << " operands";
  }
}

// Each call makes a new body and fills it with the same byte, so two calls give equal contents in
// different bodies. NewPicture and NewSound follow the same pattern.
IconValue NewIcon() {
  IconValue icon(IconValue::NewBody());
  std::memset(icon.MutablePixels(), 5, 1024);
  return icon;
}

PictureValue NewPicture() {
  PictureValue picture;
  picture.CreateWithSize(2, 2);
  std::memset(picture.MutablePixels(), 7, 4);
  return picture;
}

SoundValue NewSound() {
  SoundValue sound;
  sound.Create(4);
  std::memset(sound.MutableData(), 3, 4);
  return sound;
}

// Both value arguments on a line must be constructed separately. Passing one value twice would
// make the row of made and made_alike compare equal.
TEST(ValueComparisons, CompareByIdentity) {
  ExpectIdentityComparison<IconValue>(240, test::Icon, NewIcon(), NewIcon());
  ExpectIdentityComparison<PictureValue>(644, test::Picture, NewPicture(), NewPicture());
  ExpectIdentityComparison<MapValue>(643, test::Map, MapValue(2, 3), MapValue(2, 3));
  ExpectIdentityComparison<SpriteValue>(645, test::Sprite, SpriteValue(2, 1), SpriteValue(2, 1));
  ExpectIdentityComparison<SoundValue>(646, test::Sound, NewSound(), NewSound());
}

TEST(ValueComparisons, AChangedCopyIsNoLongerTheSame) {
  const PictureValue original = NewPicture();
  PictureValue copy = original;
  EXPECT_EQ(test::EvaluateLogicElement(L(644, {test::Picture(original), test::Picture(copy)})), 1);
  // Writing through MutablePixels leaves the copy with a body of its own, so the comparison that
  // succeeded above now fails.
  copy.MutablePixels()[0] = 9;
  EXPECT_EQ(test::EvaluateLogicElement(L(644, {test::Picture(original), test::Picture(copy)})), 0);
}

// The first operand must not be empty: the probes yield empty pictures, so an empty first operand
// would match them all and nothing would be skipped.
TEST(ValueComparisons, AFailingStepSkipsTheRemainingOperands) {
  test::ProbeCalls() = 0;
  EXPECT_EQ(test::EvaluateLogicElement(L(644, {test::Picture(NewPicture()), test::PictureProbe(),
                                               test::PictureProbe(), test::PictureProbe()})),
            0);
  EXPECT_EQ(test::ProbeCalls(), 1);  // the second operand decided
}

}  // namespace
}  // namespace kolvo
