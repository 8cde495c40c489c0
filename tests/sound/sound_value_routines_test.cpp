/*
 * Runs the sound element routines on hand-built operands and checks the values they give: bits,
 * rate, channels, duration and byte size. Small helpers wrap an element code and its operands for
 * one context, and they nest, so a tone can pass through several conversions before a number or
 * logic element reads the result. Evaluation goes through the shared test evaluators, and a
 * counting probe routine shows how often an operand is run. The expected sizes rest on tones of
 * 22050 samples a second, 2 bytes each.
 */
#include "sound/sound_value_bindings.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "base/func_codes.h"
#include "program/routine_table.h"
#include "tests/functions/code_builder.h"
#include "tests/support/value_environments.h"
#include "tests/support/wave_fixtures.h"
#include "values/sound_conversion.h"

namespace kolvo {
namespace {

using test::Element;
using test::Num;

// Registering at namespace scope runs before main, so the memory manager and shared empty values
// are set up before the first test. The test framework takes ownership of the environment and
// deletes it.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::EmptyValuesEnvironment);

// The array is static because the returned span only points at it; a local array would be gone
// when the caller reads the span.
std::span<const RoutineBindingGroup> SoundGroups() {
  static constexpr RoutineBindingGroup kGroups[] = {SoundValueBindings};
  return kGroups;
}

Element Sound(int code, std::vector<Element> operands) {
  return test::CallIn(SoundGroups(), code, CodeType::kSound, std::move(operands));
}
Element Number(int code, std::vector<Element> operands) {
  return test::CallIn(SoundGroups(), code, CodeType::kNumber, std::move(operands));
}
Element Logic(int code, std::vector<Element> operands) {
  return test::CallIn(SoundGroups(), code, CodeType::kLogic, std::move(operands));
}
Element Tone(double frequency, double seconds) {
  return Sound(545, {Num(frequency), Num(seconds)});
}

// The count outlives a test, so each test that reads it first sets it back to 0.
int& SoundProbeCalls() {
  static int calls = 0;
  return calls;
}
// Gives 0.02 s x 22050 = 441 samples, which is 882 bytes, and counts the run.
void SoundProbeRoutine(SoundValue& result) {
  ++SoundProbeCalls();
  MakeTone(result, 1000, 0.02);
}

// The elements that make or read a sound value; playing and the output's
// controls (299, 300, 383, 640, 641, 714) belong to the sound engine.
const std::pair<int, CodeType> kOwned[] = {
    {479, CodeType::kCommand}, {479, CodeType::kSound}, {530, CodeType::kNumber},
    {531, CodeType::kNumber},  {532, CodeType::kLogic}, {533, CodeType::kNumber},
    {534, CodeType::kSound},   {535, CodeType::kSound}, {536, CodeType::kSound},
    {537, CodeType::kSound},   {538, CodeType::kSound}, {539, CodeType::kSound},
    {540, CodeType::kSound},   {541, CodeType::kSound}, {542, CodeType::kSound},
    {545, CodeType::kSound},   {728, CodeType::kSound},
};

TEST(SoundValueRoutines, EachElementHasOneBindingShapedByItsLayoutAndTheTableUsesIt) {
  std::map<std::pair<int, CodeType>, int> seen;
  // Counting per code and context catches a duplicate: a pair bound twice gets 2 here and fails
  // the check for exactly 1.
  for (const RoutineBinding& binding : SoundValueBindings()) ++seen[{binding.code, binding.context}];
  // Has to come before the loop below, because indexing the map there inserts a missing pair with
  // count 0 and would change the size.
  EXPECT_EQ(seen.size(), std::size(kOwned));
  for (const auto& [code, context] : kOwned) {
    SCOPED_TRACE(testing::Message() << code << " in " << CodeTypeName(context));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    ASSERT_EQ((seen[{code, context}]), 1);
    const FuncLayout* layout = FindFuncLayout(code, context);
    ASSERT_NE(layout, nullptr);
    const RoutineBinding* binding = FindRoutineBinding(code, context);
    ASSERT_NE(binding, nullptr);
    EXPECT_NE(binding->routine.Address(), nullptr);
    // An alternate routine is there exactly when the layout is an operand list, and absent for
    // other layouts.
    EXPECT_EQ(binding->alternate.Address() != nullptr, layout->kind == LayoutKind::kOperandList);
    bool ours = false;
    // Compares addresses, not contents, so an equal binding that belongs to another group does not
    // pass.
    for (const RoutineBinding& b : SoundValueBindings()) ours = ours || &b == binding;
    EXPECT_TRUE(ours) << "another group's routine is found first";
  }
}

TEST(SoundValueRoutines, PropertiesOfConvertedSounds) {
  struct Case {
    const char* what;
    Element element;
    double expected;
  };
  // Conversions whose result matches a plain tone start from a changed sound, or they would pass
  // by doing nothing: 535 gets an 8-bit sound, and 539 gets one already raised to 44100.
  const Case cases[] = {
      {"a tone has 16 bits", Number(530, {Tone(440, 0.1)}), 16},
      {"8 bits", Number(530, {Sound(534, {Tone(440, 0.1)})}), 8},
      {"back to 16", Number(530, {Sound(535, {Sound(534, {Tone(440, 0.1)})})}), 16},
      {"a tone's rate", Number(531, {Tone(440, 0.1)}), 22050},
      {"11025", Number(531, {Sound(538, {Tone(440, 0.1)})}), 11025},
      {"22050", Number(531, {Sound(539, {Sound(540, {Tone(440, 0.1)})})}), 22050},
      {"44100", Number(531, {Sound(540, {Tone(440, 0.1)})}), 44100},
      {"1000 Hz for a second", Number(533, {Tone(1000, 1)}), 1},
      {"resampling keeps the duration", Number(533, {Sound(540, {Tone(1000, 1)})}), 1},
      {"speed 2 halves it", Number(533, {Sound(542, {Tone(1000, 1), Num(2)})}), 0.5},
      {"speed -1 keeps it", Number(533, {Sound(542, {Tone(1000, 1), Num(-1)})}), 1},
      {"three joined", Number(533, {Sound(541, {Tone(1000, 1), Tone(1000, 1), Tone(500, 1)})}), 3},
      {"stereo is as long", Number(533, {Sound(536, {Tone(1000, 1)})}), 1},
      {"the empty sound", Number(533, {Sound(479, {})}), 0},
      {"the empty sound has 16 bits", Number(530, {Sound(479, {})}), 16},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(test::EvaluateNumberElement(c.element), c.expected) << c.what;

  EXPECT_EQ(test::EvaluateLogicElement(Logic(532, {Tone(440, 0.1)})), 0);
  EXPECT_EQ(test::EvaluateLogicElement(Logic(532, {Sound(536, {Tone(440, 0.1)})})), 1);
  // The operand is made stereo first, so the 0 shows that 537 went back to one channel.
  EXPECT_EQ(test::EvaluateLogicElement(Logic(532, {Sound(537, {Sound(536, {Tone(440, 0.1)})})})), 0);
}

TEST(SoundValueRoutines, ParametersAreTakenInTheirOrder) {
  // Tone: frequency, then seconds; a quarter of the rate for four periods.
  const SoundValue tone = test::EvaluateSoundElement(Tone(5512.5, 4 / 5512.5));
  // 4 / 5512.5 s x 22050 = 16 samples, or 32 bytes. With the two operands swapped the size would
  // be far from this.
  EXPECT_EQ(tone.size(), 32);
  // Speed: sound, then factor.
  const SoundValue fast = test::EvaluateSoundElement(Sound(542, {Tone(1000, 1), Num(4)}));
  // 44100 / 4 = 11025 is odd and would cut a 2-byte sample in half, hence one byte less.
  EXPECT_EQ(fast.size(), 11024);  // a quarter of 44100 bytes, in whole samples
}

TEST(SoundValueRoutines, JoinTakesEveryOperandOnce) {
  SoundProbeCalls() = 0;
  const SoundValue joined = test::EvaluateSoundElement(
      Sound(541, {Element(SoundProbeRoutine), Element(SoundProbeRoutine), Element(SoundProbeRoutine)}));
  EXPECT_EQ(SoundProbeCalls(), 3);
  EXPECT_EQ(joined.size(), 3 * 2 * 441);  // 20 periods of 22.05 samples each

  // One operand: the sound itself.
  const SoundValue alone = test::EvaluateSoundElement(Sound(541, {Element(SoundProbeRoutine)}));
  EXPECT_EQ(alone.size(), 2 * 441);
}

TEST(SoundValueRoutines, TheEmptySoundAndItsCommandForm) {
  EXPECT_TRUE(test::EvaluateSoundElement(Sound(479, {})).IsEmpty());
  SoundProbeCalls() = 0;
  // In command context 479 takes one sound operand, while in sound context it takes none.
  test::Code code(test::CallIn(SoundGroups(), 479, CodeType::kCommand, {Element(SoundProbeRoutine)}));
  code.Command();
  EXPECT_EQ(SoundProbeCalls(), 1);  // evaluated, and nothing else
}

TEST(SoundValueRoutines, ConvertToPcmDecodesACodedSound) {
  const test::WaveParts wave = test::WaveFixture("ms2");
  // Static, so that the bytes handed to the body below by pointer stay alive after the test
  // returns.
  static std::vector<uint8_t> bytes;
  bytes = wave.header;
  // The buffer must be complete before its data pointer is taken, since appending can move it.
  bytes.insert(bytes.end(), wave.data.begin(), wave.data.end());
  // The body is the format header followed directly by the coded data; the size counts both, and
  // the header's size is passed separately. The duration check below therefore subtracts the
  // header. With two channels at half a byte a sample, one byte lasts 1/11025 s.
  const SoundValue coded(SoundValue::NewStaticBody(
      static_cast<int32_t>(bytes.size()), 11025, 2, 2, 4, static_cast<int32_t>(wave.header.size()),
      bytes.data()));
  const SoundValue pcm = test::EvaluateSoundElement(Sound(728, {test::Sound(coded)}));
  EXPECT_TRUE(pcm.IsPcm());
  EXPECT_EQ(pcm.channels(), 2);
  EXPECT_EQ(pcm.bits_per_sample(), 16);
  EXPECT_EQ(pcm.size(), static_cast<int32_t>(test::SoxSamples("ms2").size() * 2));
  // The duration of the coded sound counts half a byte a sample.
  EXPECT_DOUBLE_EQ(test::EvaluateNumberElement(Number(533, {test::Sound(coded)})),
                   (bytes.size() - wave.header.size()) / 11025.0);
}

}  // namespace
}  // namespace kolvo
