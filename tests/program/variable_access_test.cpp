#include "program/variable_access.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/code_array.h"
#include "tests/support/hand_built_code.h"
#include "tests/support/value_environments.h"
#include "values/empty_values.h"
#include "values/program_stacks.h"

namespace kolvo {
namespace {

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::EmptyValuesEnvironment);

// ---- operands for hand-built code --------------------------------------------

using test::EmitNumber;

uint8_t LogicConstant() { return static_cast<uint8_t>(OwnItem().p1); }

// Its operand plus 100: lets an assignment's value read the target list.
double PlusHundred() { return EvaluateNumber() + 100; }

// The object operands give whatever the test put into the type's source.
template <class V>
V& Source() {
  static V value;
  return value;
}
template <class V>
void GiveSource(V& result) {
  result = Source<V>();
}

class VariableAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramCode.Clear();
    ClearProgramStacks();
  }
  void TearDown() override {
    ProgramCode.Clear();
    ClearProgramStacks();
  }
  void Begin(int32_t position) { ExecPointer = &ProgramCode[position]; }
  CodeItem* End() { return ProgramCode.data() + ProgramCode.length(); }

  double RunNumber(int32_t position) {
    Begin(position);
    return EvaluateNumber();
  }
  void RunCommand(int32_t position) {
    Begin(position);
    EvaluateCommand();
  }
  static void PushDescriptor(int32_t index, int32_t size, int32_t step) {
    Stacks.lists.PushValue(ListDescriptor{index, size, step, 0});
  }
  static std::vector<double> Numbers() {
    return {Stacks.numbers.data(), Stacks.numbers.data() + Stacks.numbers.length()};
  }
};

const VariableRoutines& NumberRoutines() { return VariableRoutinesFor(CodeType::kNumber); }

constexpr int Form(VariableForm f) { return static_cast<int>(f); }

// ---- numbers and logical values ------------------------------------------------

TEST_F(VariableAccessTest, NumberReadsAddressEachFormAndOnlyListsAdvance) {
  for (double v : {10.0, 11.0, 12.0, 13.0, 14.0, 15.0}) Stacks.numbers.PushValue(v);
  PushDescriptor(2, 3, 0);  // global list at entries 1..3, on element 2
  PushDescriptor(1, 2, 1);  // the top descriptor: element 1, step 1
  struct Case {
    VariableForm form;
    int32_t p1, p2;
    double want;
    ListDescriptor want_descriptor;  // the one the case addresses
  };
  const Case cases[] = {
      {VariableForm::kGlobal, 4, -1, 14, {2, 3, 0, 0}},
      {VariableForm::kGlobalListElement, 1, 0, 13, {2, 3, 0, 0}},
      {VariableForm::kLocal, 1, -1, 15, {2, 3, 0, 0}},
      {VariableForm::kLocal, 6, -1, 10, {2, 3, 0, 0}},
      {VariableForm::kLocalListElement, 3, 1, 14, {0, 2, 1, 0}},  // 6 - 3 + 1
      {VariableForm::kGlobalListElement, 4, 1, 15, {0, 2, 1, 0}},  // 4 + 1, wraps
      {VariableForm::kGlobal, 6, -1, 0, {2, 3, 0, 0}},             // past the end
      {VariableForm::kLocal, 7, -1, 0, {2, 3, 0, 0}},              // below the bottom
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << Form(c.form) << " " << c.p1 << " " << c.p2);
    Stacks.lists.Set(0, ListDescriptor{2, 3, 0, 0});
    Stacks.lists.Set(1, ListDescriptor{1, 2, 1, 0});
    ProgramCode.Clear();
    int32_t at = EmitItem(NumberRoutines().read[Form(c.form)], c.p1, c.p2);
    EXPECT_EQ(RunNumber(at), c.want);
    EXPECT_EQ(ExecPointer, End());
    int32_t addressed = c.p2 == 1 ? 1 : 0;
    EXPECT_EQ(Stacks.lists.Get(addressed), c.want_descriptor);
  }
}

TEST_F(VariableAccessTest, ListReadsWithStepOneWalkAndWrap) {
  // A global list (descriptor 0) and a frame's list (the top descriptor),
  // both of size 3 at entries 0..2 with step 1.
  for (double v : {5.0, 6.0, 7.0}) Stacks.numbers.PushValue(v);
  for (VariableForm form : {VariableForm::kGlobalListElement, VariableForm::kLocalListElement}) {
    SCOPED_TRACE(Form(form));
    Stacks.lists.Delete(Stacks.lists.length());
    PushDescriptor(0, 3, 1);
    bool local = form == VariableForm::kLocalListElement;
    ProgramCode.Clear();
    int32_t at = EmitItem(NumberRoutines().read[Form(form)], local ? 3 : 0, local ? 1 : 0);
    std::vector<double> seen;
    for (int k = 0; k < 4; ++k) seen.push_back(RunNumber(at));
    EXPECT_EQ(seen, (std::vector<double>{5, 6, 7, 5}));
    EXPECT_EQ(Stacks.lists.Get(0).index, 1);
    // Step 0 keeps the index where it is.
    Stacks.lists.At(0)->step = 0;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(RunNumber(at), 6);
    // A negative step walks backwards and wraps below 0.
    Stacks.lists.At(0)->step = -2;
    seen.clear();
    for (int k = 0; k < 3; ++k) seen.push_back(RunNumber(at));
    EXPECT_EQ(seen, (std::vector<double>{6, 7, 5}));
  }
}

TEST_F(VariableAccessTest, NumberAssignmentsStoreTheOperandAtEachForm) {
  struct Case {
    VariableForm form;
    int32_t p1, p2;
    std::vector<double> want;
    int32_t want_index;
  };
  const Case cases[] = {
      {VariableForm::kGlobal, 1, -1, {0, 9, 2, 3, 4}, 1},
      {VariableForm::kGlobalListElement, 2, 0, {0, 1, 2, 9, 4}, 0},  // 2 + index 1
      {VariableForm::kLocal, 1, -1, {0, 1, 2, 3, 9}, 1},
      {VariableForm::kLocalListElement, 3, 1, {0, 1, 2, 9, 4}, 0},  // 5 - 3 + 1
      {VariableForm::kGlobal, 5, -1, {0, 1, 2, 3, 4}, 1},           // ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << Form(c.form) << " " << c.p1);
    ClearProgramStacks();
    for (double v : {0.0, 1.0, 2.0, 3.0, 4.0}) Stacks.numbers.PushValue(v);
    PushDescriptor(1, 2, 1);
    PushDescriptor(1, 2, 1);
    ProgramCode.Clear();
    int32_t at = EmitItem(NumberRoutines().assign[Form(c.form)], c.p1, c.p2);
    EmitNumber(9);
    RunCommand(at);
    EXPECT_EQ(ExecPointer, End());
    EXPECT_EQ(Numbers(), c.want);
    int32_t addressed = c.p2 == 1 ? 1 : 0;
    EXPECT_EQ(Stacks.lists.Get(addressed).index, c.want_index);
  }
}

TEST_F(VariableAccessTest, ListAssignmentStoresAtTheIndexTakenBeforeItsValue) {
  // l := l + 100 on a list 1, 2, 3 at element 0 with step 1: the value reads
  // element 0 and moves the index to 1; the store goes to element 0 and the
  // index then moves on from 1 to 2.
  for (VariableForm form : {VariableForm::kGlobalListElement, VariableForm::kLocalListElement}) {
    SCOPED_TRACE(Form(form));
    ClearProgramStacks();
    for (double v : {1.0, 2.0, 3.0}) Stacks.numbers.PushValue(v);
    PushDescriptor(0, 3, 1);
    bool local = form == VariableForm::kLocalListElement;
    int32_t p1 = local ? 3 : 0, p2 = local ? 1 : 0;
    ProgramCode.Clear();
    int32_t at = EmitItem(NumberRoutines().assign[Form(form)], p1, p2);
    EmitItem(&PlusHundred);
    EmitItem(NumberRoutines().read[Form(form)], p1, p2);
    RunCommand(at);
    EXPECT_EQ(ExecPointer, End());
    EXPECT_EQ(Numbers(), (std::vector<double>{101, 2, 3}));
    EXPECT_EQ(Stacks.lists.Get(0).index, 2);
  }
}

TEST_F(VariableAccessTest, ListIndexAndStepAssignmentsReduceIntoTheListSize) {
  struct Case {
    bool step;
    double operand;
    int32_t want;
  };
  const Case cases[] = {
      {false, 7, 2},  {false, -1, 4},  {false, 5, 0},   {false, 2.5, 2},  {false, 3.5, 4},
      {false, -12, 3}, {false, 1e300, 2},  // out of range rounds to -2147483648
      {true, 7, 2},   {true, -7, -2},  {true, -3, -3},  {true, 5, 0},     {true, 4.5, 4},
  };
  for (bool local : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << (local ? "local " : "global ")
                                        << (c.step ? "step " : "index ") << c.operand);
      ClearProgramStacks();
      PushDescriptor(1, 5, 1);
      PushDescriptor(0, 1, 0);  // a second list between: local p2 = 2 skips it
      CommandRoutine assign = c.step ? (local ? &AssignLocalListStepRoutine : &AssignGlobalListStepRoutine)
                                     : (local ? &AssignLocalListIndexRoutine : &AssignGlobalListIndexRoutine);
      NumberRoutine read = c.step ? (local ? &ReadLocalListStepRoutine : &ReadGlobalListStepRoutine)
                                  : (local ? &ReadLocalListIndexRoutine : &ReadGlobalListIndexRoutine);
      int32_t p2 = local ? 2 : 0;
      ProgramCode.Clear();
      int32_t at = EmitItem(assign, 0, p2);
      EmitNumber(c.operand);
      int32_t reader = EmitItem(read, 0, p2);
      RunCommand(at);
      EXPECT_EQ(ExecPointer, &ProgramCode[reader]);
      ListDescriptor d = Stacks.lists.Get(0);
      EXPECT_EQ(c.step ? d.step : d.index, c.want);
      EXPECT_EQ(c.step ? d.index : d.step, 1);  // the other word is kept
      EXPECT_EQ(d.size, 5);
      EXPECT_EQ(RunNumber(reader), c.want);
      EXPECT_EQ(Stacks.lists.Get(1), (ListDescriptor{0, 1, 0, 0}));
    }
  }
}

TEST_F(VariableAccessTest, ListIndexAccessOutsideTheDescriptorStackIsHarmless) {
  PushDescriptor(1, 5, 1);
  ProgramCode.Clear();
  int32_t at = EmitItem(&AssignGlobalListIndexRoutine, 0, 3);
  EmitNumber(2);
  int32_t reader = EmitItem(&ReadLocalListIndexRoutine, 0, 4);
  RunCommand(at);
  EXPECT_EQ(ExecPointer, &ProgramCode[reader]);
  EXPECT_EQ(Stacks.lists.Get(0), (ListDescriptor{1, 5, 1, 0}));
  EXPECT_EQ(RunNumber(reader), 0);
}

TEST_F(VariableAccessTest, NumberPushesAndDeletes) {
  for (double v : {1.5, 2.5}) Stacks.numbers.PushValue(v);
  const VariableRoutines& r = NumberRoutines();
  int32_t copy = EmitItem(r.push_copy, 1);
  int32_t copies = EmitItem(r.push_copies, 0, 3);
  int32_t from_operand = EmitItem(r.push_from_operand);
  EmitNumber(-4);
  int32_t invalid_copy = EmitItem(r.push_copy, 99);
  int32_t remove = EmitItem(r.remove, 4);
  RunCommand(copy);
  RunCommand(copies);
  RunCommand(from_operand);
  EXPECT_EQ(ExecPointer, &ProgramCode[invalid_copy]);
  RunCommand(invalid_copy);
  EXPECT_EQ(Numbers(), (std::vector<double>{1.5, 2.5, 2.5, 1.5, 1.5, 1.5, -4, 0}));
  RunCommand(remove);
  EXPECT_EQ(Numbers(), (std::vector<double>{1.5, 2.5, 2.5, 1.5}));
}

TEST_F(VariableAccessTest, LogicValuesUseTheirOwnStack) {
  for (uint8_t v : {1, 0, 1}) Stacks.bools.PushValue(v);
  PushDescriptor(0, 2, 1);
  const VariableRoutines& r = VariableRoutinesFor(CodeType::kLogic);
  int32_t assign = EmitItem(r.assign[Form(VariableForm::kLocal)], 2);
  EmitItem(&LogicConstant, 1);
  int32_t read_global = EmitItem(r.read[Form(VariableForm::kGlobal)], 1);
  int32_t read_list = EmitItem(r.read[Form(VariableForm::kGlobalListElement)], 1, 0);
  RunCommand(assign);
  EXPECT_EQ(Stacks.bools.Get(1), 1);
  Stacks.bools.Set(1, 0);
  Begin(read_global);
  EXPECT_EQ(EvaluateLogic(), 0);
  Begin(read_list);
  EXPECT_EQ(EvaluateLogic(), 0);
  Begin(read_list);
  EXPECT_EQ(EvaluateLogic(), 1);
  EXPECT_TRUE(Stacks.numbers.length() == 0);
}

TEST_F(VariableAccessTest, DescriptorPushesCopyTheGroupsInitialState) {
  PushDescriptor(2, 4, 1);
  PushDescriptor(0, 3, -1);
  int32_t push = EmitItem(&PushListDescriptorRoutine, 0);
  int32_t remove = EmitItem(&DeleteListDescriptorsRoutine, 2);
  RunCommand(push);
  Stacks.lists.At(2)->index = 3;  // the frame's copy moves, the group's does not
  RunCommand(push);
  ASSERT_EQ(Stacks.lists.length(), 4);
  EXPECT_EQ(Stacks.lists.Get(0), (ListDescriptor{2, 4, 1, 0}));
  EXPECT_EQ(Stacks.lists.Get(3), (ListDescriptor{2, 4, 1, 0}));
  RunCommand(remove);
  EXPECT_EQ(Stacks.lists.length(), 2);
}

TEST(VariableRoutinesFor, EveryValueTypeHasDistinctRoutinesAndCommandsHaveNone) {
  std::vector<const void*> seen;
  for (int t = 1; t < kCodeTypeCount; ++t) {
    const VariableRoutines& r = VariableRoutinesFor(static_cast<CodeType>(t));
    for (int f = 0; f < kVariableFormCount; ++f) {
      seen.push_back(r.read[f].Address());
      seen.push_back(reinterpret_cast<const void*>(r.assign[f]));
    }
    for (CommandRoutine c : {r.push_copy, r.push_copies, r.push_from_operand, r.remove}) {
      seen.push_back(reinterpret_cast<const void*>(c));
    }
  }
  for (const void* p : seen) EXPECT_NE(p, nullptr);
  std::vector<const void*> sorted = seen;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  const VariableRoutines& none = VariableRoutinesFor(CodeType::kCommand);
  EXPECT_EQ(none.read[0].Address(), nullptr);
  EXPECT_EQ(none.remove, nullptr);
}

// ---- the seven object types ------------------------------------------------------

template <class V, CodeType kType>
struct HandleCase {
  using Value = V;
  static constexpr CodeType kCodeType = kType;
};
struct TextCase : HandleCase<TextValue, CodeType::kText> {
  static auto& Stack() { return Stacks.texts; }
  static TextValue Make(int n) { return TextValue::FromInteger(n); }
};
struct IconCase : HandleCase<IconValue, CodeType::kIcon> {
  static auto& Stack() { return Stacks.icons; }
  static IconValue Make(int) {
    IconValue v(IconValue::NewBody());
    std::memset(v.MutablePixels(), 2, 1024);
    return v;
  }
};
struct PictureCase : HandleCase<PictureValue, CodeType::kPicture> {
  static auto& Stack() { return Stacks.pictures; }
  static PictureValue Make(int n) {
    PictureValue v;
    v.CreateWithSize(n + 1, 2);
    return v;
  }
};
struct MapCase : HandleCase<MapValue, CodeType::kMap> {
  static auto& Stack() { return Stacks.maps; }
  static MapValue Make(int n) { return MapValue(n + 1, 1); }
};
struct SpriteCase : HandleCase<SpriteValue, CodeType::kSprite> {
  static auto& Stack() { return Stacks.sprites; }
  static SpriteValue Make(int n) { return SpriteValue(n + 1, 1); }
};
struct SoundCase : HandleCase<SoundValue, CodeType::kSound> {
  static auto& Stack() { return Stacks.sounds; }
  static SoundValue Make(int n) {
    SoundValue v;
    v.Create(n + 2);
    return v;
  }
};
struct MusicCase : HandleCase<MusicValue, CodeType::kMusic> {
  static auto& Stack() { return Stacks.musics; }
  static MusicValue Make(int n) {
    MusicValue v;
    v.Create(n + 2);
    return v;
  }
};

template <class V>
const V& HandleOf(const V& v) {
  return v;
}
const SpriteValue& HandleOf(const SpriteEntry& e) { return e.value; }

template <class Case>
class ObjectVariableTest : public VariableAccessTest {
 protected:
  using Value = typename Case::Value;
  static const Value& Entry(int32_t i) { return HandleOf(Case::Stack().Get(i)); }
  static void PushGlobal(const Value& v) {
    if constexpr (std::is_same_v<Value, SpriteValue>) {
      Case::Stack().PushValue(SpriteEntry(v));
    } else {
      Case::Stack().PushValue(v);
    }
  }
  static const VariableRoutines& Routines() { return VariableRoutinesFor(Case::kCodeType); }
  static void CallRead(Routine r, Value& result) {
    if constexpr (std::is_same_v<Value, TextValue>) r.text(result);
    if constexpr (std::is_same_v<Value, IconValue>) r.icon(result);
    if constexpr (std::is_same_v<Value, PictureValue>) r.picture(result);
    if constexpr (std::is_same_v<Value, MapValue>) r.map(result);
    if constexpr (std::is_same_v<Value, SpriteValue>) r.sprite(result);
    if constexpr (std::is_same_v<Value, SoundValue>) r.sound(result);
    if constexpr (std::is_same_v<Value, MusicValue>) r.music(result);
  }
  // Six distinct values at entries 0..5, and two descriptors.
  std::vector<Value> Fill() {
    std::vector<Value> values;
    for (int n = 0; n < 6; ++n) {
      values.push_back(Case::Make(n));
      PushGlobal(values.back());
    }
    PushDescriptor(2, 3, 0);
    PushDescriptor(1, 2, 1);
    return values;
  }
};

using ObjectCases =
    ::testing::Types<TextCase, IconCase, PictureCase, MapCase, SpriteCase, SoundCase, MusicCase>;
TYPED_TEST_SUITE(ObjectVariableTest, ObjectCases);

TYPED_TEST(ObjectVariableTest, ReadsShareTheAddressedBody) {
  std::vector<typename TestFixture::Value> values = this->Fill();
  struct Case {
    VariableForm form;
    int32_t p1, p2, want;
  };
  const Case cases[] = {
      {VariableForm::kGlobal, 4, -1, 4},
      {VariableForm::kGlobalListElement, 1, 0, 3},
      {VariableForm::kLocal, 2, -1, 4},
      {VariableForm::kLocalListElement, 3, 1, 4},  // moves the top index to 0
      {VariableForm::kLocalListElement, 3, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << Form(c.form) << " " << c.p1);
    ProgramCode.Clear();
    int32_t at = EmitItem(this->Routines().read[Form(c.form)], c.p1, c.p2);
    typename TestFixture::Value result = TypeParam::Make(9);
    this->Begin(at);
    ++ExecPointer;
    this->CallRead(ProgramCode[at].routine, result);
    EXPECT_EQ(ExecPointer, this->End());
    EXPECT_TRUE(result.SameBody(values[c.want]));
  }
  // Out of range: the type's empty value.
  ProgramCode.Clear();
  int32_t at = EmitItem(this->Routines().read[Form(VariableForm::kGlobal)], 6);
  typename TestFixture::Value result = TypeParam::Make(9);
  this->Begin(at);
  ++ExecPointer;
  this->CallRead(ProgramCode[at].routine, result);
  EXPECT_TRUE(result.SameBody(typename TestFixture::Value()));
}

TYPED_TEST(ObjectVariableTest, AssignmentsShareTheOperandsBody) {
  using Value = typename TestFixture::Value;
  std::vector<Value> values = this->Fill();
  Source<Value>() = TypeParam::Make(7);
  struct Case {
    VariableForm form;
    int32_t p1, p2, target;
  };
  const Case cases[] = {
      {VariableForm::kGlobal, 0, -1, 0},
      {VariableForm::kGlobalListElement, 1, 0, 3},
      {VariableForm::kLocal, 1, -1, 5},
      {VariableForm::kLocalListElement, 4, 1, 3},  // 6 - 4 + 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Form(c.form));
    ProgramCode.Clear();
    int32_t at = EmitItem(this->Routines().assign[Form(c.form)], c.p1, c.p2);
    EmitItem(&GiveSource<Value>);
    this->RunCommand(at);
    EXPECT_EQ(ExecPointer, this->End());
    EXPECT_TRUE(this->Entry(c.target).SameBody(Source<Value>()));
  }
  // The replaced values were released by the stack; ours are now sole owners.
  for (int i : {0, 3, 5}) EXPECT_EQ(values[i].body()->refs, 1) << i;
  // Assigning an entry its own value keeps the body alive.
  Source<Value>() = Value();
  ProgramCode.Clear();
  int32_t self = EmitItem(this->Routines().assign[Form(VariableForm::kGlobal)], 1);
  EmitItem(this->Routines().read[Form(VariableForm::kGlobal)], 1);
  auto* body = this->Entry(1).body();
  values.clear();
  ASSERT_EQ(body->refs, 1);
  this->RunCommand(self);
  EXPECT_EQ(this->Entry(1).body(), body);
  EXPECT_EQ(body->refs, 1);
}

TYPED_TEST(ObjectVariableTest, PushesAndDeletesManageReferences) {
  using Value = typename TestFixture::Value;
  Value first = TypeParam::Make(1);
  this->PushGlobal(first);
  Source<Value>() = TypeParam::Make(2);
  const VariableRoutines& r = this->Routines();
  int32_t copy = EmitItem(r.push_copy, 0);
  int32_t copies = EmitItem(r.push_copies, 0, 2);
  int32_t from_operand = EmitItem(r.push_from_operand);
  EmitItem(&GiveSource<Value>);
  int32_t remove = EmitItem(r.remove, 3);
  for (int32_t at : {copy, copies, from_operand}) this->RunCommand(at);
  EXPECT_EQ(ExecPointer, &ProgramCode[remove]);
  ASSERT_EQ(TypeParam::Stack().length(), 5);
  for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(this->Entry(i).SameBody(first)) << i;
  EXPECT_TRUE(this->Entry(4).SameBody(Source<Value>()));
  EXPECT_EQ(first.body()->refs, 5);
  EXPECT_EQ(Source<Value>().body()->refs, 2);
  this->RunCommand(remove);
  EXPECT_EQ(TypeParam::Stack().length(), 2);
  EXPECT_EQ(first.body()->refs, 3);
  EXPECT_EQ(Source<Value>().body()->refs, 1);
  Source<Value>() = Value();
}

TEST_F(VariableAccessTest, SpriteCopiesShareTheBodyButStartWithFreshState) {
  SpriteValue sprite(3, 2);
  Stacks.sprites.PushValue(SpriteEntry(sprite));
  SpriteEntry& global = *Stacks.sprites.At(0);
  global.visible = true;
  global.moving = true;
  global.phase = 2;
  global.pixel_x = 64;
  global.target_x = 2.0;
  global.pending_phase = 1;
  global.indicator_value = 0.5;
  const VariableRoutines& r = VariableRoutinesFor(CodeType::kSprite);
  int32_t copy = EmitItem(r.push_copy, 0);
  int32_t copies = EmitItem(r.push_copies, 0, 2);
  RunCommand(copy);
  RunCommand(copies);
  ASSERT_EQ(Stacks.sprites.length(), 4);
  for (int32_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    const SpriteEntry& e = Stacks.sprites.Get(i);
    EXPECT_TRUE(e.value.SameBody(sprite));
    EXPECT_FALSE(e.visible);
    EXPECT_FALSE(e.moving);
    EXPECT_EQ(e.phase, 0);
    EXPECT_EQ(e.pixel_x, 0);
    EXPECT_EQ(e.target_x, 0.0);
    EXPECT_EQ(e.pending_phase, -1);
    EXPECT_EQ(e.indicator_value, -1.0);
  }
  // An assignment replaces the handle and leaves the variable's state alone.
  Source<SpriteValue>() = SpriteValue(1, 1);
  ProgramCode.Clear();
  int32_t assign = EmitItem(r.assign[Form(VariableForm::kGlobal)], 0);
  EmitItem(&GiveSource<SpriteValue>);
  RunCommand(assign);
  EXPECT_TRUE(Stacks.sprites.Get(0).value.SameBody(Source<SpriteValue>()));
  EXPECT_TRUE(Stacks.sprites.Get(0).visible);
  EXPECT_EQ(Stacks.sprites.Get(0).pixel_x, 64);
  Source<SpriteValue>() = SpriteValue();
}

}  // namespace
}  // namespace kolvo
