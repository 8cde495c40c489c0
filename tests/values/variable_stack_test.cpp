/*
 * Exercises VariableStack through its public calls, with counted handles and with the plain
 * number, logic, list descriptor, int and byte instances. The handle tests use small heap bodies
 * that are entered in a global set when made and taken out when destroyed, while a second global
 * records the order of destruction. The fixture clears that record before a test and reports
 * whatever is still in the set afterwards. References to the shared empty body are measured
 * against a baseline taken in SetUp, since that body is static and outlives each test.
 */
#include "values/variable_stack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "base/memory_manager.h"
#include "base/memory_manager_debug.h"
#include "values/list_descriptor.h"
#include "values/shared_data.h"

namespace kolvo {
namespace {

// A minimal value type on SharedHandle whose bodies are tracked, so that a
// leaked, doubly released or early released body shows.
struct CountedBody {
  // The number of handles on the body, plus any bias a test adds. Wrapping a raw body in a handle
  // adds one, so a body made with 0 reads 1 after its first PushValue.
  int32_t refs;
  int id;
};

// Bodies made by NewBody or Clone and not yet destroyed. The static empty body is deliberately not
// among them.
std::set<CountedBody*> live_bodies;
// Ids in order of destruction, so tests can check the release order as well as the number of
// releases.
std::vector<int> destroyed_ids;

// The hooks SharedHandle needs for its body type. Destroy checks membership in live_bodies, which
// works only if whatever allocates a body also registers it there.
struct CountedBodyTraits {
  static CountedBody* Empty() {
    // The count starts at 1, a reference that no handle owns, so balanced handles cannot bring it
    // to zero. Destroy would report this body as a failure, because it is not in live_bodies.
    static CountedBody empty{1, -1};
    return &empty;
  }
  static void Destroy(CountedBody* body) {
    if (live_bodies.erase(body) == 0) {
      ADD_FAILURE() << "body " << body->id << " destroyed twice or never made";
      return;
    }
    // The id has to be recorded before the delete, which ends the body's lifetime.
    destroyed_ids.push_back(body->id);
    delete body;
  }
  static CountedBody* Clone(const CountedBody& body) {
    // A clone starts with one reference already counted, unlike a body from NewBody, which starts
    // at 0 and gets its first from a handle.
    auto* copy = new CountedBody{1, body.id};
    live_bodies.insert(copy);
    return copy;
  }
};

class TestHandle : public SharedHandle<CountedBody, CountedBodyTraits> {
 public:
  using SharedHandle::SharedHandle;
  int id() const { return body()->id; }
  int32_t refs() const { return body()->refs; }
};

using TestStack = VariableStack<TestHandle, HandleStackTraits<TestHandle>>;

// The body is owned by nobody until a handle takes it; one that never reaches a handle is reported
// as leaked in TearDown. Passing kStaticBodyBias as refs makes a body that its handles alone
// cannot destroy.
CountedBody* NewBody(int id, int32_t refs = 0) {
  auto* body = new CountedBody{refs, id};
  live_bodies.insert(body);
  return body;
}

class VariableStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(memory::Initialise());
    destroyed_ids.clear();
    HandleStackTraits<TestHandle>::Empty();  // its static handle holds a reference once made
    // Taken after the static handle exists. Otherwise the first test to create that handle would
    // count its reference as one of its own.
    empty_refs_ = CountedBodyTraits::Empty()->refs;
  }
  // Runs after the test body has returned, so its local stacks and handles have already released
  // their bodies. Leftovers are deleted and the set emptied so that one leak does not also fail
  // the next test.
  void TearDown() override {
    EXPECT_TRUE(live_bodies.empty()) << live_bodies.size() << " bodies leaked";
    for (CountedBody* body : live_bodies) delete body;
    live_bodies.clear();
  }
  // References to the empty body gained since SetUp; 0 means that each one a test took has been
  // given back.
  int32_t EmptyRefsAdded() const { return CountedBodyTraits::Empty()->refs - empty_refs_; }

  int32_t empty_refs_ = 0;
};

TEST_F(VariableStackTest, PushesShareBodiesAndDeleteReleasesFromTheTopDown) {
  TestStack stack;
  // PushValue returns the index of the new element, which equals the length before the push.
  for (int id = 0; id < 5; ++id) EXPECT_EQ(stack.PushValue(NewBody(id)), id);
  EXPECT_EQ(stack.PushCopy(1), 5);
  EXPECT_TRUE(stack.Get(5).SameBody(stack.Get(1)));
  EXPECT_EQ(stack.Get(1).refs(), 2);

  stack.Delete(3);  // the copy of 1, then 4, then 3
  EXPECT_EQ(stack.length(), 3);
  // Body 1 is missing here: deleting its copy only lowered its count from 2 to 1.
  EXPECT_EQ(destroyed_ids, (std::vector<int>{4, 3}));
  EXPECT_EQ(stack.Get(1).refs(), 1);

  // Zero and negative counts delete nothing.
  stack.Delete(-2);
  stack.Delete(0);
  EXPECT_EQ(stack.length(), 3);

  stack.Delete(100);  // more than there are: each element released once
  EXPECT_EQ(stack.length(), 0);
  EXPECT_EQ(destroyed_ids, (std::vector<int>{4, 3, 2, 1, 0}));
}

TEST_F(VariableStackTest, OutOfRangeReadsGiveTheEmptyValueAndWritesAreIgnored) {
  TestStack stack;
  stack.PushValue(NewBody(0));
  stack.PushValue(NewBody(1));
  TestHandle other(NewBody(7));
  // With two elements the valid indices are 0 and 1, so 2 is the first one past the end. The
  // extreme values would expose a range check that does arithmetic on the index and overflows.
  for (int32_t i : {-1, 2, 3, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(i);
    // Compares addresses: an invalid read yields the one static empty handle, not a fresh handle
    // to the empty body.
    EXPECT_EQ(&stack.Get(i), &HandleStackTraits<TestHandle>::Empty());
    EXPECT_EQ(stack.Get(i).body(), CountedBodyTraits::Empty());
    EXPECT_EQ(stack.At(i), nullptr);
    stack.Set(i, other);
    // Still 1, so the ignored Set did not keep a reference to its argument.
    EXPECT_EQ(other.refs(), 1);
    EXPECT_EQ(stack.length(), 2);
  }

  // In range: the new body gains a reference before the old one is released.
  stack.Set(0, stack.Get(0));
  EXPECT_EQ(stack.Get(0).id(), 0);
  EXPECT_EQ(stack.Get(0).refs(), 1);
  // Slot 0 held the last reference to body 0, which is destroyed; both slots now share body 1.
  // Setting slot 1 to body 7 below brings body 1 back to one reference.
  stack.Set(0, stack.Get(1));
  EXPECT_EQ(destroyed_ids, (std::vector<int>{0}));
  EXPECT_EQ(stack.Get(1).refs(), 2);
  stack.Set(1, other);
  EXPECT_EQ(stack.Get(1).id(), 7);
  EXPECT_EQ(stack.Get(0).refs(), 1);
  ASSERT_NE(stack.At(1), nullptr);
  EXPECT_EQ(stack.At(1)->id(), 7);

  NumberStack numbers;
  numbers.PushValue(2.5);
  BoolStack bools;
  bools.PushValue(uint8_t{1});
  ListDescriptorStack lists;
  lists.PushValue(ListDescriptor{3, 9, 2, 0});
  IntList ints;
  ints.PushValue(42);
  ByteList bytes;
  bytes.PushValue(uint8_t{200});
  // Each stack holds one element, so index 1 is already out of range. The empty value depends on
  // the instance: -1 for the int list, {0, 1, 0, 0} for list descriptors and zero for the others.
  for (int32_t i : {-1, 1, INT32_MIN}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(numbers.Get(i), 0.0);
    EXPECT_EQ(bools.Get(i), 0);
    EXPECT_EQ(lists.Get(i), (ListDescriptor{0, 1, 0, 0}));
    EXPECT_EQ(ints.Get(i), -1);
    EXPECT_EQ(bytes.Get(i), 0);
    numbers.Set(i, 9.0);
    EXPECT_EQ(numbers.length(), 1);
  }
  EXPECT_EQ(numbers.Get(0), 2.5);
  EXPECT_EQ(bools.Get(0), 1);
  EXPECT_EQ(lists.Get(0), (ListDescriptor{3, 9, 2, 0}));
  EXPECT_EQ(ints.Get(0), 42);
  EXPECT_EQ(bytes.Get(0), 200);
}

TEST_F(VariableStackTest, CopiesOfAnInvalidIndexAreEmptyAndNCopiesPushAtLeastOne) {
  struct Case {
    int32_t index;  // relative to a stack holding bodies 10 and 11
    int32_t n;
    int32_t pushed;
    int expected_id;  // -1: the empty value
  };
  // A count below 1 is raised to 1, and an invalid index copies the empty value. For example {1,
  // 3, 3, 11} pushes body 11 at indices 2 to 4, leaving it with 1 + 3 = 4 references, while {1,
  // -4, 1, 11} pushes it once.
  const Case cases[] = {
      {2, 1, 1, -1},  {-1, 1, 1, -1},  {0, 1, 1, 10}, {1, 3, 3, 11},
      {0, 0, 1, 10},  {1, -4, 1, 11},  {2, 2, 2, -1}, {INT32_MIN, 0, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "copies of " << c.index << " x " << c.n);
    TestStack stack;
    stack.PushValue(NewBody(10));
    stack.PushValue(NewBody(11));
    const int32_t empty_before = EmptyRefsAdded();
    // The result is the index of the first copy, not of the last; here that is 2 whatever the
    // count.
    EXPECT_EQ(stack.PushCopies(c.index, c.n), 2);
    ASSERT_EQ(stack.length(), 2 + c.pushed);
    for (int32_t k = 2; k < stack.length(); ++k) EXPECT_EQ(stack.Get(k).id(), c.expected_id);
    if (c.expected_id < 0) {
      EXPECT_EQ(EmptyRefsAdded() - empty_before, c.pushed);
    } else {
      // Bodies 10 and 11 lie at indices 0 and 1, so subtracting 10 turns the id into its index.
      EXPECT_EQ(stack.Get(c.expected_id - 10).refs(), 1 + c.pushed);
    }
    // Released explicitly, so that the empty body's count can be compared while still inside the
    // case.
    stack.Destroy();
    EXPECT_EQ(EmptyRefsAdded(), empty_before);
  }
  TestStack single;
  single.PushValue(NewBody(1));
  // Index 1 does not exist yet when it is checked, so the new element is the empty value and not a
  // copy of itself.
  EXPECT_EQ(single.PushCopy(1), 1);  // i = length before the push
  EXPECT_EQ(single.Get(1).body(), CountedBodyTraits::Empty());
}

TEST_F(VariableStackTest, The1025thPushReallocatesAndKeepsEveryHandleValid) {
  TestStack stack;
  for (int id = 0; id < 1024; ++id) stack.PushValue(NewBody(id));
  EXPECT_EQ(stack.capacity(), 1024);
  EXPECT_EQ(memory::BlockSize(stack.data()), 1024u * sizeof(TestHandle));
  stack.PushValue(NewBody(1024));
  EXPECT_EQ(stack.capacity(), 2048);
  // At least, not exactly: a block of this size may be larger than was asked for.
  EXPECT_GE(memory::BlockSize(stack.data()), 2048u * sizeof(TestHandle));
  for (int32_t i = 0; i < stack.length(); ++i) {
    ASSERT_EQ(stack.Get(i).id(), i);
    ASSERT_EQ(stack.Get(i).refs(), 1);
  }
  // A value taken from the stack itself, pushed exactly when the buffer moves.
  while (stack.length() < stack.capacity()) stack.PushNew();
  // Get returns a reference into the buffer that this push replaces, so the value must be taken
  // before the old buffer goes. The stack is full at 2048 elements, which forces the move.
  EXPECT_EQ(stack.PushValue(stack.Get(5)), 2048);
  EXPECT_EQ(stack.capacity(), 4096);
  EXPECT_EQ(stack.Get(2048).id(), 5);
  EXPECT_EQ(stack.Get(5).refs(), 2);
  EXPECT_EQ(stack.PushCopy(1000), 2049);
  EXPECT_EQ(stack.Get(1000).refs(), 2);
}

TEST_F(VariableStackTest, AStaticBodyOutlivesItsHandlesUntilItIsExpanded) {
  // The bias stands for references that no handle gives back, so the count stays above zero when
  // the last handle goes.
  CountedBody* body = NewBody(3, kStaticBodyBias);
  {
    TestStack stack;
    stack.PushValue(body);
    stack.PushCopy(0);
    stack.PushCopies(1, 3);
    // One push, one PushCopy and three from PushCopies make 5 handles on top of the bias.
    EXPECT_EQ(body->refs, kStaticBodyBias + 5);
    stack.Delete(stack.length());
  }
  EXPECT_EQ(body->refs, kStaticBodyBias);
  EXPECT_TRUE(destroyed_ids.empty());

  TestStack stack;
  stack.PushValue(body);
  stack.PushCopy(0);
  // With the bias gone the two remaining handles own the body, and the second Delete below
  // destroys it. That also empties live_bodies for TearDown.
  body->refs -= kStaticBodyBias;  // what expanding into memory of its own does
  EXPECT_EQ(body->refs, 2);
  stack.Delete(1);
  EXPECT_TRUE(destroyed_ids.empty());
  stack.Delete(1);
  EXPECT_EQ(destroyed_ids, (std::vector<int>{3}));
}

TEST_F(VariableStackTest, DestroyReleasesEverythingAndLeavesAUsableStack) {
  TestStack stack;
  for (int id = 0; id < 3; ++id) stack.PushValue(NewBody(id));
  stack.PushNew();
  EXPECT_EQ(stack.Get(3).body(), CountedBodyTraits::Empty());
  stack.Destroy();
  EXPECT_EQ(stack.length(), 0);
  EXPECT_EQ(stack.capacity(), 0);
  EXPECT_EQ(stack.data(), nullptr);
  // Top down as with Delete; the empty element at index 3 was released first but leaves no entry.
  EXPECT_EQ(destroyed_ids, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(EmptyRefsAdded(), 0);
  EXPECT_EQ(stack.PushValue(NewBody(9)), 0);
  // Growth starts again from the first capacity, as in a new stack.
  EXPECT_EQ(stack.capacity(), 1024);
}

// An element with state of its own beside the handle, as a sprite entry has:
// a fresh element takes its state from PushNew's arguments, a copy shares the
// body but starts its state afresh.
struct TaggedHandle {
  TestHandle handle;
  int state;
};
// Shows the traits a stack needs for its elements: a first capacity, an empty value and two ways
// to construct into a raw slot. The states 0 and 1 differ so that a test can tell the empty value
// itself from a copy of it.
struct TaggedTraits {
  static constexpr int32_t kFirstCapacity = 1024;
  static const TaggedHandle& Empty() {
    static const TaggedHandle empty{TestHandle(), 0};
    return empty;
  }
  static void ConstructFresh(TaggedHandle* slot, CountedBody* body, int state) {
    new (slot) TaggedHandle{TestHandle(body), state};
  }
  static void ConstructCopy(TaggedHandle* slot, const TaggedHandle& from) {
    new (slot) TaggedHandle{from.handle, 1};
  }
};

TEST_F(VariableStackTest, TraitsDecideFreshElementsAndCopies) {
  VariableStack<TaggedHandle, TaggedTraits> stack;
  EXPECT_EQ(stack.PushNew(NewBody(4), 77), 0);
  EXPECT_EQ(stack.PushCopy(0), 1);
  // Index 5 is invalid, yet the element still goes through ConstructCopy with Empty() as its
  // source. Its state is therefore 1, not the 0 that Empty() holds.
  EXPECT_EQ(stack.PushCopy(5), 2);
  EXPECT_EQ(stack.Get(0).state, 77);
  EXPECT_EQ(stack.Get(1).state, 1);
  EXPECT_TRUE(stack.Get(1).handle.SameBody(stack.Get(0).handle));
  EXPECT_EQ(stack.Get(0).handle.refs(), 2);
  EXPECT_EQ(stack.Get(2).handle.body(), CountedBodyTraits::Empty());
  EXPECT_EQ(stack.Get(2).state, 1);
  stack.Delete(3);
  EXPECT_EQ(destroyed_ids, (std::vector<int>{4}));
}

// The first buffer of every instance, then doubling; all of it from the
// memory manager (the small first buffers are exactly its 4096 class).
template <class Stack, class Value>
void CheckGrowth(int32_t first_capacity, Value value) {
  Stack stack;
  EXPECT_EQ(stack.capacity(), 0);
  for (int32_t i = 0; i < first_capacity; ++i) stack.PushValue(value);
  EXPECT_EQ(stack.capacity(), first_capacity);
  // The element size comes from the type alone, since sizeof does not evaluate data(). For numbers
  // this gives 512 * 8 = 4096 bytes.
  size_t bytes = size_t(first_capacity) * sizeof(*stack.data());
  EXPECT_EQ(memory::BlockSize(stack.data()), bytes);
  if (bytes <= 4096) {
    EXPECT_EQ(memory::debug::ClassSizeOf(stack.data()), bytes);
  }
  // The first push beyond the full buffer; it must land at index first_capacity and double the
  // capacity.
  EXPECT_EQ(stack.PushValue(value), first_capacity);
  EXPECT_EQ(stack.capacity(), 2 * first_capacity);
  EXPECT_GE(memory::BlockSize(stack.data()), 2 * bytes);
  EXPECT_EQ(stack.Get(first_capacity), value);
  EXPECT_EQ(stack.Get(0), value);
}

TEST_F(VariableStackTest, EachInstanceStartsWithItsFirstCapacityAndDoubles) {
  {
    SCOPED_TRACE("numbers");
    CheckGrowth<NumberStack>(512, 1.25);
  }
  {
    SCOPED_TRACE("logic");
    CheckGrowth<BoolStack>(4096, uint8_t{1});
  }
  {
    SCOPED_TRACE("list descriptors");
    CheckGrowth<ListDescriptorStack>(256, ListDescriptor{1, 4, 1, 0});
  }
  {
    SCOPED_TRACE("int list");
    CheckGrowth<IntList>(1024, 12345);
  }
  {
    SCOPED_TRACE("byte list");
    CheckGrowth<ByteList>(4096, uint8_t{77});
  }
}

TEST_F(VariableStackTest, SetLengthReservesInLargeSteps) {
  struct Step {
    int32_t n;
    int32_t length;
    int32_t capacity;
  };
  // The steps run on one list, so capacity carries over. Growth rounds up to a multiple of 2048:
  // 5000 gives 3 * 2048 = 6144. Shrinking keeps the buffer, and a negative length counts as 0.
  const Step int_steps[] = {
      {1, 1, 2048},     {2048, 2048, 2048}, {2049, 2049, 4096}, {10, 10, 4096},
      {-3, 0, 4096},    {5000, 5000, 6144}, {6144, 6144, 6144}, {6145, 6145, 8192},
  };
  IntList ints;
  for (const Step& s : int_steps) {
    SCOPED_TRACE(s.n);
    ints.SetLength(s.n);
    EXPECT_EQ(ints.length(), s.length);
    EXPECT_EQ(ints.capacity(), s.capacity);
    EXPECT_GE(memory::BlockSize(ints.data()), size_t(s.capacity) * sizeof(int32_t));
  }

  // The byte list rounds to multiples of 8192 instead: 20000 gives 3 * 8192 = 24576.
  const Step byte_steps[] = {
      {1, 1, 8192}, {8192, 8192, 8192}, {8193, 8193, 16384}, {20000, 20000, 24576},
  };
  ByteList bytes;
  for (const Step& s : byte_steps) {
    SCOPED_TRACE(s.n);
    bytes.SetLength(s.n);
    EXPECT_EQ(bytes.length(), s.length);
    EXPECT_EQ(bytes.capacity(), s.capacity);
  }

  // Contents survive the reallocation; the number stack follows the int rule.
  NumberStack numbers;
  for (int i = 0; i < 512; ++i) numbers.PushValue(i * 0.5);
  // One more than the full first buffer. Doubling would give 1024; SetLength gives 2048.
  numbers.SetLength(513);
  EXPECT_EQ(numbers.capacity(), 2048);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(numbers.Get(i), i * 0.5);
}

TEST_F(VariableStackTest, InsertAtClampsTheIndexAndMovesTheRestUp) {
  struct Case {
    int32_t index;
    std::vector<int32_t> expected;
  };
  // Negative indices insert at the front, and those past the length append: 99 acts as 3 on a list
  // of three.
  const Case cases[] = {
      {0, {5, 10, 20, 30}},         {-7, {5, 10, 20, 30}},       {INT32_MIN, {5, 10, 20, 30}},
      {1, {10, 5, 20, 30}},         {2, {10, 20, 5, 30}},        {3, {10, 20, 30, 5}},
      {99, {10, 20, 30, 5}},        {INT32_MAX, {10, 20, 30, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    IntList ints;
    for (int32_t v : {10, 20, 30}) ints.PushValue(v);
    ints.InsertAt(c.index, 5);
    std::vector<int32_t> got(ints.data(), ints.data() + ints.length());
    EXPECT_EQ(got, c.expected);

    NumberStack numbers;
    for (int32_t v : {10, 20, 30}) numbers.PushValue(double(v));
    numbers.InsertAt(c.index, 5.0);
    std::vector<double> got_numbers(numbers.data(), numbers.data() + numbers.length());
    EXPECT_EQ(got_numbers, std::vector<double>(c.expected.begin(), c.expected.end()));
  }
  // Growth by insertion follows the set-length rule, not doubling.
  IntList empty;
  // Index 3 is clamped to 0 on an empty list. The capacity becomes 2048, where a first PushValue
  // would have given 1024.
  empty.InsertAt(3, 8);
  EXPECT_EQ(empty.length(), 1);
  EXPECT_EQ(empty.Get(0), 8);
  EXPECT_EQ(empty.capacity(), 2048);
}

TEST_F(VariableStackTest, DeleteAtMovesTheRestDownAndIgnoresInvalidIndices) {
  struct Case {
    int32_t index;
    std::vector<int32_t> expected;
  };
  // Here the index is not clamped: 4, the length, is ignored, although InsertAt would accept it as
  // an append.
  const Case cases[] = {
      {0, {2, 3, 4}},    {1, {1, 3, 4}},       {3, {1, 2, 3}},
      {4, {1, 2, 3, 4}}, {-1, {1, 2, 3, 4}},   {INT32_MIN, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    IntList ints;
    for (int32_t v : {1, 2, 3, 4}) ints.PushValue(v);
    ints.DeleteAt(c.index);
    std::vector<int32_t> got(ints.data(), ints.data() + ints.length());
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(VariableStackTest, ConstructionWithNFillsAndPlainStacksOnlyLowerTheLength) {
  // The new elements hold the instance's empty value, -1 for ints and 0 for bytes.
  IntList ints(5);
  EXPECT_EQ(std::vector<int32_t>(ints.data(), ints.data() + ints.length()),
            std::vector<int32_t>(5, -1));
  ByteList bytes(7);
  EXPECT_EQ(std::vector<uint8_t>(bytes.data(), bytes.data() + bytes.length()),
            std::vector<uint8_t>(7, 0));
  IntList none(0);
  EXPECT_EQ(none.length(), 0);
  // Overwrites the existing elements and leaves the length at 5.
  ints.Fill(9);
  EXPECT_EQ(std::vector<int32_t>(ints.data(), ints.data() + ints.length()),
            std::vector<int32_t>(5, 9));

  ListDescriptorStack lists;
  EXPECT_EQ(lists.PushNew(), 0);
  EXPECT_EQ(lists.PushValue(ListDescriptor{2, 5, 1, 0}), 1);
  EXPECT_EQ(lists.PushCopy(1), 2);
  EXPECT_EQ(lists.PushCopy(7), 3);
  EXPECT_EQ(lists.Get(0), (ListDescriptor{0, 1, 0, 0}));
  EXPECT_EQ(lists.Get(2), (ListDescriptor{2, 5, 1, 0}));
  EXPECT_EQ(lists.Get(3), (ListDescriptor{0, 1, 0, 0}));
  lists.Delete(-1);
  EXPECT_EQ(lists.length(), 4);
  lists.Delete(10);
  EXPECT_EQ(lists.length(), 0);

  NumberStack numbers;
  EXPECT_EQ(numbers.PushNew(), 0);
  EXPECT_EQ(numbers.Get(0), 0.0);
  // Three elements after this, so Delete(2) leaves the first.
  numbers.PushCopies(0, 2);
  numbers.Delete(2);
  EXPECT_EQ(numbers.length(), 1);
}

}  // namespace
}  // namespace kolvo
