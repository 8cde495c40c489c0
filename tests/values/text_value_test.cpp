/*
 * Exercises a counted byte text whose handles share one body until one of them writes. Many tests
 * build a text, keep a second handle on the same body, run one operation on the first, and then
 * check that the second still reads as before. Str turns a result into a std::string for
 * comparison, and ExpectSoundBody looks below the handle at the body itself. Conversions, case
 * mapping and ordering run with the global Language set by the test, which the fixture saves and
 * puts back. The directory and temporary file tests also change the working directory or
 * environment variables, and undo that themselves at their end.
 */
#include "values/text_value.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/language.h"
#include "host/file_names.h"
#include "base/memory_manager.h"

namespace kolvo {
namespace {

// Built from the length rather than up to the first zero, so that a text such as "a\0b" compares
// with all three of its bytes.
std::string Str(const TextValue& t) { return std::string(t.CStr(), static_cast<size_t>(t.Length())); }
// Hands over the size explicitly, which keeps embedded zero bytes that a scan for the terminator
// would cut off.
TextValue Text(const std::string& s) { return TextValue::FromBytes(s.data(), static_cast<int32_t>(s.size())); }

class TextValueTest : public ::testing::Test {
 protected:
  // Runs before each test, so a process that runs the whole suite calls Initialise repeatedly.
  // Language is copied as a whole because tests overwrite single fields of it.
  void SetUp() override {
    memory::Initialise();
    saved_ = Language;
  }
  // GoogleTest calls this even after a failed ASSERT in the test body, so a changed code page does
  // not leak into the next test.
  void TearDown() override { Language = saved_; }
  LanguageState saved_;
};

// Every body must be one block of length + 13 bytes with a terminator after
// the text and the cache word cleared.
void ExpectSoundBody(const TextValue& t) {
  const TextBody* body = t.body();
  EXPECT_EQ(body->length, t.Length());
  // Reading at index Length() is one past the text but still inside the body, because the
  // terminator is stored there.
  EXPECT_EQ(t.Data()[t.Length()], 0) << "terminator";
  // The shared empty body is exempt from the cache and block size checks; only its length and
  // terminator are tested.
  if (body != TextTraits::Empty()) {
    EXPECT_EQ(body->cache, -1);
    // A text of 3 bytes needs at least 16. The comparison is not for equality because an allocator
    // may hand out a larger block than was asked for.
    EXPECT_GE(memory::BlockSize(body), static_cast<size_t>(t.Length()) + 13);
  }
}

// Five ways to get an empty text must all end at the same body: default construction twice, a
// count of 0, character 0, and a null source. The null source wins over its count of 5.
TEST_F(TextValueTest, EmptyTextIsOneSharedBody) {
  TextValue a, b;
  TextValue c = TextValue::FromBytes("", 0);
  TextValue d = TextValue::FromCharacter(0);
  TextValue e = TextValue::FromBytes(nullptr, 5);
  for (const TextValue* t : {&a, &b, &c, &d, &e}) {
    EXPECT_EQ(t->body(), TextTraits::Empty());
    EXPECT_EQ(t->Length(), 0);
    EXPECT_STREQ(t->CStr(), "");
  }
  // Five handles already refer to the empty body here, so the count is compared with its value
  // before f instead of with a fixed number. Creating f adds one reference and the end of its
  // scope takes it away again.
  int32_t refs = TextTraits::Empty()->refs;
  { TextValue f; EXPECT_EQ(TextTraits::Empty()->refs, refs + 1); }
  EXPECT_EQ(TextTraits::Empty()->refs, refs);
}

TEST_F(TextValueTest, Construction) {
  struct Case {
    TextValue text;
    std::string expected;
  };
  // This array has no terminator. Count 3 takes exactly its bytes, zero included, while a negative
  // count stops at the zero at index 1 and gives "a".
  const char embedded[] = {'a', 0, 'b'};
  // INT32_MIN is listed because its magnitude does not fit an int32_t, so an implementation that
  // simply negates the value would overflow.
  std::vector<Case> cases = {
      {TextValue::FromCharacter('A'), "A"},
      {TextValue::FromCharacter(0xE9), "\xE9"},
      {TextValue::FromBytes(embedded, 3), std::string("a\0b", 3)},
      {TextValue::FromBytes(embedded, -1), "a"},
      {TextValue::FromBytes("xyz", -7), "xyz"},
      {TextValue::FromString("hello"), "hello"},
      {TextValue::FromInteger(0), "0"},
      {TextValue::FromInteger(7), "7"},
      {TextValue::FromInteger(-7), "-7"},
      {TextValue::FromInteger(1234567890), "1234567890"},
      {TextValue::FromInteger(INT32_MAX), "2147483647"},
      {TextValue::FromInteger(INT32_MIN), "-2147483648"},
      {TextValue::Hexadecimal(31), "0000001F"},
      {TextValue::Hexadecimal(0), "00000000"},
      {TextValue::Hexadecimal(0xDEADBEEF), "DEADBEEF"},
      {TextValue::Hexadecimal(0xFFFFFFFF), "FFFFFFFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Str(c.text), c.expected);
    // Filling the vector copies the handles out of a temporary list, which is destroyed at the end
    // of that statement. A count of 1 afterwards shows that each text has a body to itself.
    EXPECT_EQ(c.text.body()->refs, 1) << c.expected;
    ExpectSoundBody(c.text);
  }
}

TEST_F(TextValueTest, FromWideConvertsIntoTheCodePageAndDropsWhatItCannotHold) {
  struct Case {
    uint32_t code_page;
    std::u16string wide;
    // A negative n reads up to the terminating zero. A positive n is only an upper limit: with 5
    // units of "ab\0cd" the conversion still ends at the zero and gives "ab".
    int32_t n;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {1250, u"\u017Dlu\u0165ou\u010Dk\u00FD", -1, "\x8Elu\x9Dou\xE8k\xFD"},
      {1251, u"\u041C\u0438\u0440", -1, "\xCC\xE8\xF0"},
      {1252, u"a\u4E2Db\U0001F600c", -1, "abc"},        // CJK and a surrogate pair dropped
      {1252, u"na\u00EFve", 3, "na\xEF"},                // counted
      {1252, std::u16string(u"ab\0cd", 5), -1, "ab"},  // up to the first 0
      {1252, std::u16string{char16_t(0xD800), u'x'}, -1, "x"},  // lone surrogate dropped
      {1252, u"\u4E2D\u4E2D", -1, ""},
  };
  for (const Case& c : cases) {
    // Must precede the conversion, which takes its target code page from the global Language.
    Language.code_page = c.code_page;
    TextValue t = TextValue::FromWide(c.wide.c_str(), c.n);
    EXPECT_EQ(Str(t), c.expected) << c.code_page;
    ExpectSoundBody(t);
    // The same input goes through the appending variant. The leading "<" shows that existing bytes
    // stay in place, also when every wide character is dropped and nothing is added.
    TextValue appended = TextValue::FromString("<");
    appended.AppendWide(c.wide.c_str(), c.n);
    EXPECT_EQ(Str(appended), "<" + c.expected);
    ExpectSoundBody(appended);
  }
  EXPECT_TRUE(TextValue::FromWide(nullptr, 3).IsEmpty());
}

TEST_F(TextValueTest, CurrentDirectoryIsClampedTo260Bytes) {
  std::filesystem::path old = std::filesystem::current_path();
  // The process id in the name keeps test runs that happen at the same time out of each other's
  // folders.
  std::filesystem::path base = std::filesystem::temp_directory_path() / ("kolvo_cwd_" + std::to_string(getpid()));
  std::filesystem::path deep = base;
  // Ten parts of 11 bytes and twenty of 12, separators included, make 350 bytes. With "T:" in
  // front the Windows name has 352, well above the limit of 260.
  for (int k = 0; k < 30; ++k) deep /= "directory" + std::to_string(k);
  std::filesystem::create_directories(deep);

  // Programs see Windows names: drive T: is the base folder here.
  setenv("KOLVO_DRIVES", ("T=" + std::filesystem::canonical(base).string()).c_str(), 1);
  // The changed variable takes effect through this reload. The drive is mapped to the canonical
  // path because the system reports the working directory with symbolic links resolved, and the
  // two must match.
  ReloadDriveTable();
  std::filesystem::current_path(base);
  // At the root of a drive the name keeps its backslash, while the deeper folder below has none at
  // its end.
  EXPECT_EQ(Str(TextValue::CurrentDirectory()), "T:\\");

  std::filesystem::current_path(deep);
  std::string full = "T:";
  for (int k = 0; k < 30; ++k) full += "\\directory" + std::to_string(k);
  // Without a name longer than the limit, the comparison below would pass even if nothing were
  // clamped.
  ASSERT_GT(full.size(), 260u);
  TextValue clamped = TextValue::CurrentDirectory();
  // The limit applies to the Windows name with its drive, not to the longer or shorter host path,
  // and the cut may fall inside a folder name.
  EXPECT_EQ(Str(clamped), full.substr(0, 260));
  ExpectSoundBody(clamped);
  unsetenv("KOLVO_DRIVES");
  ReloadDriveTable();

  // Leaving the tree before deleting it keeps the process from staying in a directory that no
  // longer exists.
  std::filesystem::current_path(old);
  std::filesystem::remove_all(base);
}

TEST_F(TextValueTest, TemporaryFileNameCreatesAUniqueFile) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kolvo_tmp_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const char* old = std::getenv("TMPDIR");
  // Copied because the setenv calls below may invalidate or change the string that getenv
  // returned.
  std::string saved = old ? old : "";
  // The folder is given with and without a trailing slash; both must lead to files directly inside
  // it.
  for (std::string tmpdir : {dir.string(), dir.string() + "/"}) {
    setenv("TMPDIR", tmpdir.c_str(), 1);
    TextValue first = TextValue::TemporaryFileName();
    TextValue second = TextValue::TemporaryFileName();
    for (const TextValue* t : {&first, &second}) {
      std::filesystem::path path(Str(*t));
      EXPECT_EQ(path.parent_path(), dir);
      EXPECT_EQ(path.filename().string().substr(0, 3), "KLV");
      EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
      EXPECT_EQ(std::filesystem::file_size(path), 0u);
    }
    // The first file still exists when the second name is made, so the two must differ.
    EXPECT_NE(first, second);
  }
  // A folder that does not exist gives an empty text, not a file in some other place.
  setenv("TMPDIR", (dir / "missing").c_str(), 1);
  EXPECT_TRUE(TextValue::TemporaryFileName().IsEmpty());
  // Here old serves only as a flag that tells an unset variable from an empty one; the value comes
  // from the copy.
  if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
  std::filesystem::remove_all(dir);
}

TEST_F(TextValueTest, WritesCopyASharedBodyAndLeaveTheOtherHandleAlone) {
  TextValue a = TextValue::FromString("shared");
  TextValue b = a;
  EXPECT_TRUE(a.SameBody(b));
  EXPECT_EQ(a.body()->refs, 2);
  // The append has to separate b from the shared body first. That drops the old body's count from
  // 2 to 1 and leaves each handle as sole owner.
  b.AppendCharacter('!');
  EXPECT_FALSE(a.SameBody(b));
  EXPECT_EQ(Str(a), "shared");
  EXPECT_EQ(Str(b), "shared!");
  EXPECT_EQ(a.body()->refs, 1);
  EXPECT_EQ(b.body()->refs, 1);

  // The cache word is cleared on every write, also without a copy.
  a.body()->cache = 5;
  // At this point a is the only owner, so the write happens in place, and the 5 put into the cache
  // word must still be replaced by -1.
  a.UpperCase();
  EXPECT_EQ(a.body()->cache, -1);
  EXPECT_EQ(Str(a), "SHARED");

  TextValue c = a;
  // Asking for the writable pointer is what separates c from a, so it has to be fetched anew after
  // a handle has been copied.
  c.WritableData()[0] = 's';
  EXPECT_EQ(Str(c), "sHARED");
  EXPECT_EQ(Str(a), "SHARED");
}

TEST_F(TextValueTest, StaticBodySurvivesItsHandlesAndIsCopiedOnWrite) {
  TextBody* body = NewTextBody(3);
  std::memcpy(TextBytes(body), "abc", 3);
  // The bias keeps the count from reaching zero when the handles let go, so they do not free the
  // body.
  body->refs = kStaticBodyBias;
  {
    // The counts run bias + 1 for t, bias + 2 once u copies it, and back to bias + 1 when the
    // append gives u a body of its own. The end of the scope returns the count to the bare bias.
    TextValue t(body);
    TextValue u = t;
    u.AppendString("d");
    EXPECT_EQ(Str(u), "abcd");
    EXPECT_EQ(body->refs, kStaticBodyBias + 1);
  }
  EXPECT_EQ(body->refs, kStaticBodyBias);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(TextBytes(body)), 3), "abc");
  // The handles left the block alive, so the test releases it itself.
  memory::Free(body);
}

TEST_F(TextValueTest, SetLength) {
  struct Case {
    int32_t n;
    std::string prefix;
  };
  for (const Case& c : std::vector<Case>{{3, "abc"}, {0, ""}, {-4, ""}, {6, "abcdef"}, {5000, "abcdef"}}) {
    TextValue t = TextValue::FromString("abcdef");
    TextValue other = t;
    t.SetLength(c.n);
    int32_t expected_length = c.n < 0 ? 0 : c.n;
    EXPECT_EQ(t.Length(), expected_length);
    // Only the old bytes are compared. After growing to 5000 the content of the added part is not
    // checked, merely the length and the terminator behind it.
    EXPECT_EQ(std::string(t.CStr(), c.prefix.size()), c.prefix);
    ExpectSoundBody(t);
    EXPECT_EQ(Str(other), "abcdef");
  }
}

TEST_F(TextValueTest, Appends) {
  struct Case {
    void (*append)(TextValue&);
    std::string expected;
  };
  // Null sources, counts of 0 or less, and character 0 add nothing. A zero byte inside counted
  // bytes is data, though, so "x\0y" with count 3 makes the text five bytes long.
  const std::vector<Case> cases = {
      {[](TextValue& t) { t.Append(TextValue::FromString("xy")); }, "abxy"},
      {[](TextValue& t) { t.Append(TextValue()); }, "ab"},
      {[](TextValue& t) { t.AppendBytes("x\0y", 3); }, std::string("abx\0y", 5)},
      {[](TextValue& t) { t.AppendBytes("xyz", 0); }, "ab"},
      {[](TextValue& t) { t.AppendBytes("xyz", -1); }, "ab"},
      {[](TextValue& t) { t.AppendBytes(nullptr, 4); }, "ab"},
      {[](TextValue& t) { t.AppendString("cde"); }, "abcde"},
      {[](TextValue& t) { t.AppendString(nullptr); }, "ab"},
      {[](TextValue& t) { t.AppendCharacter('z'); }, "abz"},
      {[](TextValue& t) { t.AppendCharacter(0); }, "ab"},
      {[](TextValue& t) { t.AppendWide(u"\u00E9t\u00E9", -1); }, "ab\xE9t\xE9"},
  };
  Language.code_page = 1252;
  for (const Case& c : cases) {
    TextValue t = TextValue::FromString("ab");
    TextValue other = t;
    c.append(t);
    EXPECT_EQ(Str(t), c.expected);
    ExpectSoundBody(t);
    EXPECT_EQ(Str(other), "ab");
  }
}

TEST_F(TextValueTest, AppendingATextToItselfOrItsOwnBytes) {
  TextValue t = TextValue::FromString("abc");
  // Source and target are the same handle, so the length to copy must be the one from before the
  // growth: 3 bytes become 6.
  t.Append(t);
  EXPECT_EQ(Str(t), "abcabc");
  // Enough growth to move the body while its own bytes are the source.
  for (int k = 0; k < 8; ++k) t.AppendBytes(t.Data() + 1, t.Length() - 1);
  // Each round appends all but the first byte, so the length minus one doubles: 5 becomes 5 * 256
  // after eight rounds, plus the one byte that is not repeated.
  EXPECT_EQ(t.Length(), 1 + 5 * 256);
  // The first round turns "abcabc" into these 11 bytes by adding "bcabc"; bytes read from an
  // abandoned block could show up here.
  EXPECT_EQ(Str(t).substr(0, 11), "abcabcbcabc");
  ExpectSoundBody(t);
}

TEST_F(TextValueTest, DigitAppends) {
  struct Case {
    int32_t v;
    std::string two, spaced, four;
  };
  // The two-digit forms clamp the full value to 0 to 99. The four-digit form first reduces it to a
  // signed 16-bit number: 65541 becomes 5 and gives "0005", and 40000 becomes negative and gives
  // "0000". Only then does it clamp to 0 to 9999.
  const std::vector<Case> cases = {
      {7, "07", " 7", "0007"},      {0, "00", " 0", "0000"},       {42, "42", "42", "0042"},
      {99, "99", "99", "0099"},     {100, "99", "99", "0100"},     {127, "99", "99", "0127"},
      {150, "99", "99", "0150"},    {-5, "00", " 0", "0000"},      {705, "99", "99", "0705"},
      {9999, "99", "99", "9999"},   {10000, "99", "99", "9999"},   {32767, "99", "99", "9999"},
      {65541, "99", "99", "0005"},  {40000, "99", "99", "0000"},   {-1, "00", " 0", "0000"},
  };
  for (const Case& c : cases) {
    // All three handles start on one body, so each append must also leave the other two unchanged.
    TextValue two = TextValue::FromString(">"), spaced = two, four = two;
    two.AppendTwoDigits(c.v);
    spaced.AppendTwoDigitsSpaced(c.v);
    four.AppendFourDigits(c.v);
    EXPECT_EQ(Str(two), ">" + c.two) << c.v;
    EXPECT_EQ(Str(spaced), ">" + c.spaced) << c.v;
    EXPECT_EQ(Str(four), ">" + c.four) << c.v;
  }
}

TEST_F(TextValueTest, Delete) {
  struct Case {
    int32_t pos, n;
    std::string expected;
  };
  // A negative position moves to 0 without shortening the count: -3 with count 2 removes "ab". A
  // count past the end is cut there, and a negative count or a position at or past the end removes
  // nothing.
  const std::vector<Case> cases = {
      {2, 2, "abef"}, {-3, 2, "cdef"}, {4, 10, "abcd"}, {6, 1, "abcdef"},
      {10, 2, "abcdef"}, {1, -1, "abcdef"}, {0, 6, ""}, {5, 1, "abcde"},
  };
  for (const Case& c : cases) {
    TextValue t = TextValue::FromString("abcdef");
    TextValue other = t;
    t.Delete(c.pos, c.n);
    EXPECT_EQ(Str(t), c.expected) << c.pos << "," << c.n;
    ExpectSoundBody(t);
    EXPECT_EQ(Str(other), "abcdef");
    // Nothing deleted: the body stays shared.
    EXPECT_EQ(t.SameBody(other), c.expected == "abcdef");
  }
}

TEST_F(TextValueTest, Trim) {
  struct Case {
    std::string text, left, right;
  };
  // The two sides treat a zero byte differently: it stops trimming on the left but is removed on
  // the right, so "abc \0" loses both its zero and its blank. Bytes from 0x80 up stay, which
  // requires an unsigned comparison with the blank.
  const std::vector<Case> cases = {
      {"  \t\x01" "abc \t", "abc \t", "  \t\x01" "abc"},
      {std::string("\0 abc", 5), std::string("\0 abc", 5), std::string("\0 abc", 5)},
      {std::string("abc \0", 5), std::string("abc \0", 5), "abc"},
      {"\x80 abc\xA0", "\x80 abc\xA0", "\x80 abc\xA0"},
      {" \r\n ", "", ""},
      {"abc", "abc", "abc"},
  };
  for (const Case& c : cases) {
    TextValue left = Text(c.text), right = Text(c.text);
    left.TrimLeft();
    right.TrimRight();
    EXPECT_EQ(Str(left), c.left);
    EXPECT_EQ(Str(right), c.right);
    ExpectSoundBody(left);
    ExpectSoundBody(right);
  }
}

TEST_F(TextValueTest, CaseMappingStopsAtTheFirstZeroByte) {
  Language.code_page = 1252;
  Language.language_id = 9;
  TextValue upper = Text(std::string("ab\xE9-1\0xy", 8));
  TextValue lower = Text(std::string("AB\xC9-1\0XY", 8));
  // Shares the body with upper, so the mapping in place must be preceded by a copy.
  TextValue shared = upper;
  upper.UpperCase();
  lower.LowerCase();
  EXPECT_EQ(Str(upper), std::string("AB\xC9-1\0xy", 8));
  EXPECT_EQ(Str(lower), std::string("ab\xE9-1\0XY", 8));
  EXPECT_EQ(Str(shared), std::string("ab\xE9-1\0xy", 8));
}

TEST_F(TextValueTest, RemoveFileNameCharacters) {
  struct Case {
    std::string text;
    int32_t position;
    std::string expected;
    int32_t new_position;
  };
  // The returned position moves back by one for each byte removed before it. In "a*b?c" with
  // position 3, the star at 1 counts and the question mark at 3 does not, which gives 2. Colon,
  // backslash and 0x7F are kept, whereas slash and control codes go.
  const std::vector<Case> cases = {
      {"a*b?c", 3, "abc", 2},
      {"C:\\dir/x<y>.txt|", 16, "C:\\dirxy.txt", 12},
      {"ab*cd", 2, "abcd", 2},           // a deleted byte at the position itself does not count
      {"ab*cd", 3, "abcd", 2},
      {"\"q\"", 3, "q", 1},
      {"x\t\x1F\x7F" "y", 5, "x\x7Fy", 3},
      {"clean name.txt", 4, "clean name.txt", 4},
      {"??", 0, "", 0},
      {"a|b", -1, "ab", -1},
  };
  for (const Case& c : cases) {
    TextValue t = Text(c.text);
    TextValue other = t;
    EXPECT_EQ(t.RemoveFileNameCharacters(c.position), c.new_position) << c.text;
    EXPECT_EQ(Str(t), c.expected);
    EXPECT_EQ(Str(other), c.text);
    ExpectSoundBody(t);
  }
}

TEST_F(TextValueTest, LeftRightMid) {
  struct Case {
    int32_t a, b;
    std::string left, right, mid;  // left(a), right(a), mid(a, b)
  };
  // Counts are limited to 0 up to the length. For Mid a negative start becomes 0 and the count
  // stays whole, so Mid(-2, 2) gives "ab".
  const std::vector<Case> cases = {
      {2, 3, "ab", "ef", "cde"},    {0, 0, "", "", ""},          {-2, 2, "", "", "ab"},
      {6, 1, "abcdef", "abcdef", ""}, {9, 9, "abcdef", "abcdef", ""}, {1, -3, "a", "f", ""},
      {4, 10, "abcd", "cdef", "ef"},
  };
  TextValue t = TextValue::FromString("abcdef");
  for (const Case& c : cases) {
    EXPECT_EQ(Str(t.Left(c.a)), c.left) << c.a;
    EXPECT_EQ(Str(t.Right(c.a)), c.right) << c.a;
    EXPECT_EQ(Str(t.Mid(c.a, c.b)), c.mid) << c.a << "," << c.b;
    ExpectSoundBody(t.Mid(c.a, c.b));
  }
  EXPECT_EQ(Str(TextValue().Mid(0, 5)), "");
}

TEST_F(TextValueTest, CharacterAccess) {
  TextValue t = Text(std::string("ab\0\xFF", 4));
  // Positions outside the text read as 0, the same value as the real zero byte at index 2, so a
  // caller has to use the length to tell them apart. 0xFF must come back as 255, not as a negative
  // number.
  const std::vector<std::pair<int32_t, uint8_t>> cases = {{0, 'a'}, {1, 'b'}, {2, 0}, {3, 0xFF}, {4, 0}, {-1, 0}};
  for (auto [pos, expected] : cases) EXPECT_EQ(t.CharacterAt(pos), expected) << pos;
  EXPECT_EQ(t.LastCharacter(), 0xFF);
  EXPECT_EQ(TextValue().LastCharacter(), 0);
  EXPECT_EQ(TextValue().CharacterAt(0), 0);
}

TEST_F(TextValueTest, Find) {
  struct Case {
    std::string text, pattern;
    int32_t expected;
  };
  // An empty pattern is found at 0, even in an empty text, and "aab" with "ab" needs a restart
  // after a partial match.
  const std::vector<Case> cases = {
      {"", "", 0},          {"abc", "", 0},         {"abcabc", "ca", 2},  {"abcabc", "abc", 0},
      {"abc", "abcd", -1},  {"aab", "ab", 1},       {"abc", "c", 2},      {"abc", "x", -1},
      {"", "a", -1},        {"xxbc", "bc", 2},      {"abcab", "cab", 2},
      // one-byte patterns scan as a C string, longer ones the whole length
      {std::string("a\0b", 3), "b", -1},
      {std::string("a\0bc", 4), "bc", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.text).Find(Text(c.pattern)), c.expected) << c.text << "/" << c.pattern;
}

TEST_F(TextValueTest, FindCharacterAndFindLast) {
  struct Case {
    std::string text;
    uint8_t c;
    int32_t first, last;
  };
  // The forward search ends at the first zero byte, but the backward search covers the whole
  // length. In "a\0b" the 'b' is therefore found only from the back, as is the zero itself at 1.
  // The terminator behind "abc" does not count as a match.
  const std::vector<Case> cases = {
      {"abca", 'a', 0, 3},
      {"abca", 'x', -1, -1},
      {"abc", 0, -1, -1},
      {std::string("a\0b", 3), 'b', -1, 2},
      {std::string("a\0b", 3), 0, -1, 1},
      {"\xE9x\xE9", 0xE9, 0, 2},
      {"", 'a', -1, -1},
  };
  for (const Case& c : cases) {
    TextValue t = Text(c.text);
    EXPECT_EQ(t.FindCharacter(c.c), c.first) << c.text;
    EXPECT_EQ(t.FindLastCharacter(c.c), c.last) << c.text;
  }
}

TEST_F(TextValueTest, LinesAndLineCount) {
  struct Case {
    std::string text;
    int32_t count;
    std::vector<std::string> lines;  // lines 0, 1, 2, 3
  };
  const std::vector<Case> cases = {
      {"", 0, {"", "", "", ""}},
      {"A", 1, {"A", "", "", ""}},
      {"A\r\n", 1, {"A", "", "", ""}},
      {"A\r\nB", 2, {"A", "B", "", ""}},
      {"\r\n\r\n", 2, {"", "", "", ""}},
      {"A\rB", 1, {"A\rB", "", "", ""}},
      {"A\nB\r", 1, {"A\nB\r", "", "", ""}},
      {"one\r\ntwo\r\n\r\nfour", 4, {"one", "two", "", "four"}},
      {"x\r\r\ny", 2, {"x\r", "y", "", ""}},
      {std::string("A\0\r\nB", 5), 1, {std::string("A\0", 2), "B", "", ""}},
  };
  for (const Case& c : cases) {
    TextValue t = Text(c.text);
    EXPECT_EQ(t.LineCount(), c.count) << c.text;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Str(t.Line(k)), c.lines[k]) << c.text << " line " << k;
    EXPECT_EQ(Str(t.Line(-3)), c.lines[0]);
  }
}

TEST_F(TextValueTest, Block) {
  // Lines: "abc" at 0, "defg" at 5, "hi" at 11.
  TextValue t = TextValue::FromString("abc\r\ndefg\r\nhi");
  struct Case {
    int32_t line1, column1, line2, column2;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, 0, ""},
      {1, 2, 0, 0, "abc\r\nde"},
      {0, 0, 1, 2, "abc\r\nde"},
      {0, 0, -1, -1, "abc\r\ndefg\r\nhi"},
      {1, 0, -1, -1, "defg\r\nhi"},
      {0, 1, 0, 3, "bc"},
      {0, 3, 0, 1, "bc"},
      {0, 1, 0, 99, "bc"},                // a column stops at the line's CR LF
      {0, 0, 1, 99, "abc\r\ndefg"},
      {0, 5, 1, 1, "\r\nd"},              // column 5 of "abc" is its end
      {2, 0, 5, 0, "hi"},                 // a line beyond the text is its end
      {1, -1, 2, 1, "\r\nh"},             // a negative column is the line's end
      {-1, -1, -1, -1, ""},
      {1, 1, 1, 1, ""},
      {-1, 0, 0, 0, "abc\r\ndefg\r\nhi"}, // a negative line runs to the end, after swapping
      {2, 1, 2, 5, "i"},
  };
  for (const Case& c : cases) {
    TextValue block = t.Block(c.line1, c.column1, c.line2, c.column2);
    EXPECT_EQ(Str(block), c.expected) << c.line1 << "," << c.column1 << "," << c.line2 << "," << c.column2;
    ExpectSoundBody(block);
  }
  EXPECT_EQ(Str(TextValue().Block(0, 0, 3, 3)), "");
}

TEST_F(TextValueTest, CopyOutWritesExactlyTheBytes) {
  TextValue t = Text(std::string("a\0bc", 4));
  // Two spare bytes reveal a write past the text: both must still be '#', so no terminator is
  // copied.
  char buffer[6] = {'#', '#', '#', '#', '#', '#'};
  t.CopyOut(buffer);
  EXPECT_EQ(std::string(buffer, 6), std::string("a\0bc##", 6));
  TextValue().CopyOut(buffer);
  // An empty text writes nothing; even a lone terminator would have replaced this 'a'.
  EXPECT_EQ(buffer[0], 'a');
}

TEST_F(TextValueTest, Concatenation) {
  TextValue ab = TextValue::FromString("ab");
  struct Case {
    TextValue text;
    std::string expected;
  };
  // The casts select the overload: uint8_t for a single character, const char* for a null string.
  // Character 0 and a null string both add nothing, while zero bytes inside texts are joined like
  // other bytes.
  const std::vector<Case> cases = {
      {ab + TextValue::FromString("cd"), "abcd"},
      {ab + TextValue(), "ab"},
      {TextValue() + ab, "ab"},
      {ab + ab, "abab"},
      {ab + "xyz", "abxyz"},
      {ab + static_cast<const char*>(nullptr), "ab"},
      {static_cast<uint8_t>('>') + ab, ">ab"},
      {ab + static_cast<uint8_t>('<'), "ab<"},
      {static_cast<uint8_t>(0) + ab, "ab"},
      {Text(std::string("a\0", 2)) + Text(std::string("\0b", 2)), std::string("a\0\0b", 4)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Str(c.text), c.expected);
    ExpectSoundBody(c.text);
  }
  EXPECT_EQ(Str(ab), "ab");
}

TEST_F(TextValueTest, Comparisons) {
  struct Case {
    std::string a, b;
    bool equal;
  };
  // Equality compares lengths and all bytes, so a difference behind a zero byte counts, and so
  // does a trailing zero.
  const std::vector<Case> cases = {
      {"", "", true},
      {"abc", "abc", true},
      {"abc", "abd", false},
      {"abc", "ab", false},
      {std::string("a\0b", 3), std::string("a\0c", 3), false},
      {std::string("a\0", 2), "a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.a) == Text(c.b), c.equal) << c.a << "/" << c.b;
    EXPECT_EQ(Text(c.a) != Text(c.b), !c.equal);
  }
  EXPECT_TRUE(Text("abc").EqualsString("abc"));
  EXPECT_FALSE(Text("abc").EqualsString("ab"));
  EXPECT_FALSE(Text(std::string("ab\0", 3)).EqualsString("ab"));
  EXPECT_TRUE(TextValue().EqualsString(""));
  // A null string compares like an empty one.
  EXPECT_TRUE(TextValue().EqualsString(nullptr));
  EXPECT_TRUE(Text("x").EqualsCharacter('x'));
  EXPECT_FALSE(Text("xx").EqualsCharacter('x'));
  // No character equals an empty text, not even 0, although FromCharacter(0) produces one.
  EXPECT_FALSE(TextValue().EqualsCharacter(0));

  // Fixes the language before the ordering checks, so that they do not depend on the state the
  // process started with.
  Language.code_page = 1252;
  Language.language_id = 9;
  EXPECT_TRUE(LessOrEqual(Text("apple"), Text("banana")));
  EXPECT_FALSE(LessOrEqual(Text("banana"), Text("apple")));
  EXPECT_TRUE(LessOrEqual(Text("same"), Text("same")));
  EXPECT_TRUE(LessOrEqual(TextValue(), Text("a")));
  EXPECT_FALSE(LessOrEqual(Text("a"), TextValue()));
}

}  // namespace
}  // namespace kolvo
