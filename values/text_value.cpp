/*
 * Builds, edits and searches byte texts whose bodies carry a reference count, a length, a cached
 * value and a 0 byte after the last character. Handles can share a body, so the editing methods go
 * through PrepareWrite, which gives the handle a body of its own before a byte changes. Growth and
 * shrinking end in SetLength, which caps the size at kMaxTextLength, rewrites the terminator and
 * swaps a text of length 0 for the shared static empty body. Positions, columns and line numbers
 * count from 0, and out-of-range ones are mostly clamped. Lines are parted by CR LF pairs, found
 * by the small scanners at the top.
 */
#include "values/text_value.h"

#include "host/file_names.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/memory_manager.h"
#include "values/text_locale.h"

namespace kolvo {
namespace {

// The shared empty text: a static body whose own reference is never released.
// The zeroed second element supplies the terminator right after the head.
TextBody empty_text[2] = {{{1}, 0, -1}, {{0}, 0, 0}};

constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
// Block puts this in place of a negative line or column; the scanners stop at the end of the line
// or text long before counting this far.
constexpr int32_t kEnd = INT32_MAX;

// A lone CR or LF does not end a line. The test on pos + 1 keeps the second read inside the text.
bool IsLineEnd(const uint8_t* bytes, int32_t length, int32_t pos) {
  return pos + 1 < length && bytes[pos] == kCR && bytes[pos + 1] == kLF;
}

// Position just after the next CR LF at or after pos, or the length.
int32_t PassLineEnd(const uint8_t* bytes, int32_t length, int32_t pos) {
  // The scan looks for the CR first, so a start on the LF of a pair misses that pair. In
  // "ab\r\ncd" a start at 0, 1 or 2 gives 4, and a start at 3 gives 6, the length.
  for (; pos + 1 < length; ++pos)
    if (bytes[pos] == kCR && bytes[pos + 1] == kLF) return pos + 2;
  return length;
}

// Moves up to n bytes on from pos, stopping at the CR LF that ends the line.
int32_t AdvanceInLine(const uint8_t* bytes, int32_t length, int32_t pos, int32_t n) {
  // A column beyond the end of a line settles on its CR: in "ab\r\ncd", 5 steps from 0 end at 2.
  for (; n > 0 && pos < length && !IsLineEnd(bytes, length, pos); --n) ++pos;
  return pos;
}

int32_t ClampLength(int64_t n) {
  if (n < 0) return 0;
  return n > kMaxTextLength ? kMaxTextLength : static_cast<int32_t>(n);
}

// Null counts as an empty string, which lets callers pass on pointers unchecked.
int32_t StringLength(const void* p) {
  if (p == nullptr) return 0;
  return ClampLength(static_cast<int64_t>(std::strlen(static_cast<const char*>(p))));
}

// Backslash and colon are not in the set, so Windows folder separators and drive letters survive,
// while '/' is removed.
bool IsFileNameJunk(uint8_t c) {
  return c < 32 || c == '"' || c == '*' || c == '/' || c == '<' || c == '>' || c == '?' || c == '|';
}

// Digits of v (0 .. 99) for the two-digit appends.
void TwoDigits(int32_t v, uint8_t out[2]) {
  out[0] = static_cast<uint8_t>('0' + v / 10);
  out[1] = static_cast<uint8_t>('0' + v % 10);
}

// Clamped as a whole number, so that 150 gives 99 rather than wrapping
// through a byte.
int32_t ClampTwoDigitValue(int32_t v) {
  if (v < 0) return 0;
  return v > 99 ? 99 : v;
}

// Text of a file path as the system gives it (UTF-8), in the code page.
TextValue FromPath(const char* path, int32_t limit) {
  int32_t n = StringLength(path);
  if (n == 0) return TextValue();
  // A code page character never takes more bytes than its UTF-8 form.
  TextValue result;
  // The text first takes the longest length the conversion can need and is then cut to what was
  // written. The limit therefore counts code page bytes, not UTF-8 bytes.
  result.SetLength(n);
  int32_t written = text_locale::FromUtf8(path, n, result.WritableData(), n);
  result.SetLength(written < limit ? written : limit);
  return result;
}

}  // namespace

TextBody* TextTraits::Empty() { return &empty_text[0]; }

// The empty body is static storage and did not come from the memory manager, so it must not reach
// Free.
void TextTraits::Destroy(TextBody* body) {
  if (body != &empty_text[0]) memory::Free(body);
}

// The copy starts with the cache at -1, as NewTextBody sets it, and with a count of 1 instead of
// the 0 that a new body has.
TextBody* TextTraits::Clone(const TextBody& body) {
  TextBody* copy = NewTextBody(body.length);
  std::memcpy(TextBytes(copy), TextBytes(&body), static_cast<size_t>(body.length));
  copy->refs = 1;
  return copy;
}

// Apart from the terminator the text bytes are left unset, and the caller must fill them. The
// length may come back smaller than asked for, so copy body->length bytes, not the number
// requested.
TextBody* NewTextBody(int32_t length) {
  length = ClampLength(length);
  auto* body = static_cast<TextBody*>(memory::Allocate(static_cast<int64_t>(length) + kTextOverhead));
  body->refs = 0;
  body->length = length;
  body->cache = -1;
  TextBytes(body)[length] = 0;
  return body;
}

// --- construction ---

TextValue TextValue::FromCharacter(uint8_t c) {
  if (c == 0) return TextValue();
  TextBody* body = NewTextBody(1);
  TextBytes(body)[0] = c;
  return TextValue(body);
}

TextValue TextValue::FromBytes(const void* p, int32_t n) {
  if (p == nullptr) return TextValue();
  // A negative count means that p is a string ending in a 0 byte.
  if (n < 0) n = StringLength(p);
  if (n == 0) return TextValue();
  TextBody* body = NewTextBody(n);
  std::memcpy(TextBytes(body), p, static_cast<size_t>(body->length));
  return TextValue(body);
}

TextValue TextValue::FromWide(const char16_t* w, int32_t n) {
  TextValue result;
  result.AppendWide(w, n);
  return result;
}

// Failure of getcwd gives the empty text; a longer name is cut to 260 bytes.
TextValue TextValue::CurrentDirectory() {
  char path[PATH_MAX + 1];
  if (getcwd(path, sizeof path) == nullptr) return TextValue();
  // Programs see the Windows name: the drive letter of the folder holding it.
  return FromPath(WindowsNameOf(path).c_str(), 260);
}

// mkstemp creates the file to claim its name, and the file stays behind, empty and closed. An
// unusable directory or an overlong path gives the empty text.
TextValue TextValue::TemporaryFileName() {
  const char* directory = std::getenv("TMPDIR");
  if (directory == nullptr || directory[0] == 0) directory = "/tmp";
  size_t directory_length = std::strlen(directory);
  while (directory_length > 1 && directory[directory_length - 1] == '/') --directory_length;
  static constexpr char kName[] = "/KLVXXXXXX";
  char path[PATH_MAX + 1];
  // sizeof kName includes its terminator, so this check and the second memcpy both account for the
  // 0 byte that mkstemp needs.
  if (directory_length + sizeof kName > sizeof path) return TextValue();
  std::memcpy(path, directory, directory_length);
  std::memcpy(path + directory_length, kName, sizeof kName);
  int fd = mkstemp(path);
  if (fd < 0) return TextValue();
  close(fd);
  return FromPath(path, kMaxTextLength);
}

TextValue TextValue::FromInteger(int32_t i) {
  uint8_t digits[12];
  int count = 0;
  // Through unsigned arithmetic so that the most negative value keeps its ten digits.
  uint32_t magnitude = i < 0 ? 0u - static_cast<uint32_t>(i) : static_cast<uint32_t>(i);
  // Digits come out lowest first and are copied back in reverse: -120 is stored as '0', '2', '1'
  // and written as "-120". Testing at the end of the loop gives 0 its one digit.
  do {
    digits[count++] = static_cast<uint8_t>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  TextBody* body = NewTextBody(count + (i < 0 ? 1 : 0));
  uint8_t* out = TextBytes(body);
  if (i < 0) *out++ = '-';
  while (count > 0) *out++ = digits[--count];
  return TextValue(body);
}

TextValue TextValue::Hexadecimal(uint32_t u) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  TextBody* body = NewTextBody(8);
  // The highest four bits come first, with leading zeros kept: 0x1AF gives "000001AF".
  for (int k = 0; k < 8; ++k) TextBytes(body)[k] = static_cast<uint8_t>(kDigits[(u >> (28 - 4 * k)) & 15]);
  return TextValue(body);
}

// --- modifying operations ---

void TextValue::PrepareWrite() {
  // The body must be made unique before the cache is reset, or the reset would reach a body that
  // other handles still share.
  MakeUnique();
  body_->cache = -1;
}

// The pointer holds until the text next changes its length or body; fetch it again after such a
// call.
uint8_t* TextValue::WritableData() {
  PrepareWrite();
  return TextBytes(body_);
}

void TextValue::SetLength(int32_t n) {
  n = ClampLength(n);
  if (n == 0) {
    ResetToEmpty();
    return;
  }
  // Resize may move the body, which would leave other handles with a stale pointer if it were
  // still shared.
  PrepareWrite();
  // A unique body is never the shared empty one, which keeps its own reference.
  body_ = static_cast<TextBody*>(memory::Resize(body_, static_cast<int64_t>(n) + kTextOverhead));
  // Bytes gained by growing are not cleared; whoever lengthens the text has to write them.
  body_->length = n;
  TextBytes(body_)[n] = 0;
}

// Returns the start of the n new bytes for the caller to fill. Callers cap n to the remaining room
// first, since SetLength would silently clamp the sum and leave less space than they write.
uint8_t* TextValue::Extend(int32_t n) {
  int32_t old_length = body_->length;
  SetLength(old_length + n);
  return TextBytes(body_) + old_length;
}

void TextValue::Append(const TextValue& t) {
  // Holding t's body keeps its bytes alive when t is this text.
  TextValue keep = t;
  AppendBytes(keep.Data(), keep.Length());
}

void TextValue::AppendBytes(const void* p, int32_t n) {
  if (p == nullptr || n <= 0) return;
  // Comparing with the remaining room avoids adding two lengths, which could overflow. What does
  // not fit is cut off.
  if (n > kMaxTextLength - body_->length) n = kMaxTextLength - body_->length;
  if (n <= 0) return;
  // The source may lie inside this text, whose body the growth may move.
  auto source = reinterpret_cast<uintptr_t>(p);
  auto own = reinterpret_cast<uintptr_t>(TextBytes(body_));
  // Compared as integers because p may point into an unrelated object. Appending 2 bytes from
  // offset 1 of "abc" takes this branch and gives "abcbc".
  if (source >= own && source < own + static_cast<uintptr_t>(body_->length)) {
    TextValue keep = *this;  // holds the source while this text gets a body of its own
    PrepareWrite();
    std::memcpy(Extend(n), keep.Data() + (source - own), static_cast<size_t>(n));
    return;
  }
  std::memcpy(Extend(n), p, static_cast<size_t>(n));
}

void TextValue::AppendString(const char* s) { AppendBytes(s, StringLength(s)); }

void TextValue::AppendCharacter(uint8_t c) {
  // A 0 byte is no character here either, and a full text stays as it is.
  if (c == 0 || body_->length >= kMaxTextLength) return;
  *Extend(1) = c;
}

void TextValue::AppendWide(const char16_t* w, int32_t n) {
  if (w == nullptr) return;
  // A negative count means that w ends at a 0 unit.
  if (n < 0) {
    n = 0;
    while (w[n] != 0 && n < kMaxTextLength) ++n;
  }
  if (n == 0) return;
  // One byte per character in the single-byte code pages.
  int32_t old_length = body_->length;
  if (n > kMaxTextLength - old_length) n = kMaxTextLength - old_length;
  if (n <= 0) return;
  uint8_t* out = Extend(n);
  // FromWide drops characters that the code page lacks, so the space reserved for them is given
  // back afterwards.
  int32_t written = text_locale::FromWide(w, n, out, n);
  SetLength(old_length + written);
}

void TextValue::AppendTwoDigits(int32_t v) {
  uint8_t digits[2];
  TwoDigits(ClampTwoDigitValue(v), digits);
  AppendBytes(digits, 2);
}

void TextValue::AppendTwoDigitsSpaced(int32_t v) {
  uint8_t digits[2];
  TwoDigits(ClampTwoDigitValue(v), digits);
  // 7 gives " 7" and 0 gives " 0"; the last digit is always shown.
  if (digits[0] == '0') digits[0] = ' ';
  AppendBytes(digits, 2);
}

void TextValue::AppendFourDigits(int32_t v) {
  // Only the low 16 bits count, read as signed: 67539 gives "2003", while 40000 turns into -25536
  // and then "0000".
  int32_t value = static_cast<int16_t>(static_cast<uint16_t>(v));
  if (value < 0) value = 0;
  if (value > 9999) value = 9999;
  uint8_t digits[4];
  TwoDigits(value / 100, digits);
  TwoDigits(value % 100, digits + 2);
  AppendBytes(digits, 4);
}

// Both ends are clamped: deleting 5 bytes at 4 from "abcdef" removes 2 and leaves "abcd". When
// nothing is left to delete, the return comes before PrepareWrite, so a shared body is not copied
// for nothing.
void TextValue::Delete(int32_t pos, int32_t n) {
  int32_t length = body_->length;
  if (pos < 0) pos = 0;
  if (pos > length) pos = length;
  if (n < 0) n = 0;
  if (n > length - pos) n = length - pos;
  if (n == 0) return;
  PrepareWrite();
  uint8_t* bytes = TextBytes(body_);
  std::memmove(bytes + pos, bytes + pos + n, static_cast<size_t>(length - pos - n));
  SetLength(length - n);
}

void TextValue::TrimLeft() {
  // The scan stops at a 0 byte, whereas TrimRight counts 0 bytes as blanks and removes them.
  const uint8_t* bytes = Data();
  int32_t n = 0;
  while (n < body_->length && bytes[n] >= 1 && bytes[n] <= 32) ++n;
  Delete(0, n);
}

void TextValue::TrimRight() {
  const uint8_t* bytes = Data();
  int32_t length = body_->length;
  int32_t end = length;
  while (end > 0 && bytes[end - 1] <= 32) --end;
  if (end < length) SetLength(end);
}

void TextValue::UpperCase() {
  // Mapping ends at the first 0 byte, and bytes after it keep their case. Length 0 returns early,
  // which also keeps the shared empty body untouched.
  int32_t n = static_cast<int32_t>(strnlen(CStr(), static_cast<size_t>(body_->length)));
  if (n == 0) return;
  PrepareWrite();
  text_locale::ToUpper(TextBytes(body_), n);
}

void TextValue::LowerCase() {
  int32_t n = static_cast<int32_t>(strnlen(CStr(), static_cast<size_t>(body_->length)));
  if (n == 0) return;
  PrepareWrite();
  text_locale::ToLower(TextBytes(body_), n);
}

// Removes the characters and returns where `position` lands in the shorter text. For "a?b*c" and
// position 4, the two removed bytes lie before it, so the text becomes "abc" and the result is 2,
// still in front of the 'c'.
int32_t TextValue::RemoveFileNameCharacters(int32_t position) {
  int32_t length = body_->length;
  int32_t first = 0;
  while (first < length && !IsFileNameJunk(Data()[first])) ++first;
  if (first == length) return position;
  PrepareWrite();
  // Taken after PrepareWrite, which may have replaced the body.
  uint8_t* bytes = TextBytes(body_);
  int32_t kept = first;
  int32_t new_position = position;
  for (int32_t i = first; i < length; ++i) {
    if (IsFileNameJunk(bytes[i])) {
      if (i < position) --new_position;
    } else {
      bytes[kept++] = bytes[i];
    }
  }
  SetLength(kept);
  return new_position;
}

// --- non-modifying operations ---

TextValue TextValue::Left(int32_t n) const { return Mid(0, n); }

TextValue TextValue::Right(int32_t n) const {
  int32_t length = body_->length;
  if (n < 0) n = 0;
  if (n > length) n = length;
  return Mid(length - n, n);
}

TextValue TextValue::Mid(int32_t pos, int32_t n) const {
  int32_t length = body_->length;
  if (pos < 0) pos = 0;
  if (pos > length) pos = length;
  if (n < 0) n = 0;
  if (n > length - pos) n = length - pos;
  // The whole text is returned by sharing its body instead of copying. Below this, n is 0 or more,
  // so FromBytes does not take it for a string ending in 0.
  if (n == length) return *this;
  return FromBytes(Data() + pos, n);
}

// A position outside the text gives 0, the same as a 0 byte inside it.
uint8_t TextValue::CharacterAt(int32_t pos) const {
  if (pos < 0 || pos >= body_->length) return 0;
  return Data()[pos];
}

uint8_t TextValue::LastCharacter() const { return body_->length > 0 ? Data()[body_->length - 1] : 0; }

int32_t TextValue::Find(const TextValue& t) const {
  int32_t n = t.Length();
  // The empty text is found at 0. A single byte is looked up by FindCharacter, which stops at a 0
  // byte; the search for longer patterns runs across 0 bytes.
  if (n == 0) return 0;
  if (n == 1) return FindCharacter(t.Data()[0]);
  const uint8_t* bytes = Data();
  const uint8_t* pattern = t.Data();
  for (int32_t start = 0; start <= body_->length - n; ++start)
    if (bytes[start] == pattern[0] && std::memcmp(bytes + start, pattern, static_cast<size_t>(n)) == 0)
      return start;
  return -1;
}

int32_t TextValue::FindCharacter(uint8_t c) const {
  const uint8_t* bytes = Data();
  for (int32_t i = 0; i < body_->length && bytes[i] != 0; ++i)
    if (bytes[i] == c) return i;
  return -1;
}

int32_t TextValue::FindLastCharacter(uint8_t c) const {
  const uint8_t* bytes = Data();
  // Covers the full length, 0 bytes included, unlike FindCharacter.
  for (int32_t i = body_->length - 1; i >= 0; --i)
    if (bytes[i] == c) return i;
  return -1;
}

int32_t TextValue::LineCount() const {
  int32_t length = body_->length;
  if (length == 0) return 0;
  const uint8_t* bytes = Data();
  int32_t pairs = 0;
  for (int32_t i = 0; i + 1 < length && bytes[i] != 0; ++i) {
    if (bytes[i] == kCR && bytes[i + 1] == kLF) {
      ++pairs;
      ++i;
    }
  }
  // A pair at the very end closes the last line without opening another: "a\r\nb" and "a\r\nb\r\n"
  // both have 2 lines.
  bool ends_with_pair = length >= 2 && bytes[length - 2] == kCR && bytes[length - 1] == kLF;
  return pairs + (ends_with_pair ? 0 : 1);
}

TextValue TextValue::Line(int32_t k) const {
  if (k < 0) k = 0;
  const uint8_t* bytes = Data();
  int32_t length = body_->length;
  int32_t start = 0;
  for (int32_t passed = 0; passed < k; ++passed) {
    start = PassLineEnd(bytes, length, start);
    if (start >= length) return TextValue();
  }
  if (start >= length) return TextValue();
  int32_t end = start;
  while (end < length && !IsLineEnd(bytes, length, end)) ++end;
  return Mid(start, end - start);
}

TextValue TextValue::Block(int32_t line1, int32_t column1, int32_t line2, int32_t column2) const {
  // Must be worked out before the negative values are replaced below.
  bool to_end = line2 < 0 && column2 < 0;
  if (line1 < 0) line1 = kEnd;
  if (column1 < 0) column1 = kEnd;
  if (line2 < 0) line2 = kEnd;
  if (column2 < 0) column2 = kEnd;
  // The two corners may come in either order; lines and columns are swapped together so that the
  // start comes first.
  if (line2 < line1 || (line2 == line1 && column2 < column1)) {
    std::swap(line1, line2);
    std::swap(column1, column2);
  }
  if (line1 == line2 && column1 == column2) return TextValue();

  const uint8_t* bytes = Data();
  int32_t length = body_->length;
  int32_t start = 0;
  for (int32_t passed = 0; passed < line1 && start < length; ++passed) start = PassLineEnd(bytes, length, start);
  start = AdvanceInLine(bytes, length, start, column1);

  int32_t end;
  if (to_end) {
    end = length;
  } else if (line2 > line1) {
    end = start;
    // Counting goes on from start, which AdvanceInLine has kept on line1, so only the difference
    // in lines remains to be passed. For "ab\r\ncd" and the corners 0,1 and 1,1, start is 1, end
    // goes to 4 and then 5, and the block is "b\r\nc".
    for (int32_t passed = 0; passed < line2 - line1 && end < length; ++passed) end = PassLineEnd(bytes, length, end);
    end = AdvanceInLine(bytes, length, end, column2);
  } else {
    end = AdvanceInLine(bytes, length, start, column2 - column1);
  }
  return Mid(start, end - start);
}

// No terminator is written; dst needs room for the text's length in bytes.
void TextValue::CopyOut(void* dst) const {
  if (dst != nullptr && body_->length > 0) std::memcpy(dst, Data(), static_cast<size_t>(body_->length));
}

bool TextValue::EqualsString(const char* s) const {
  if (s == nullptr) return body_->length == 0;
  size_t n = std::strlen(s);
  // A text holding a 0 byte equals no string, as strlen stops before such a byte.
  return n == static_cast<size_t>(body_->length) && std::memcmp(Data(), s, n) == 0;
}

bool TextValue::EqualsCharacter(uint8_t c) const { return body_->length == 1 && Data()[0] == c; }

// Compares bytes, whereas LessOrEqual asks the language's collation, so the two need not agree on
// which texts are equal.
bool operator==(const TextValue& a, const TextValue& b) {
  if (a.SameBody(b)) return true;
  return a.Length() == b.Length() && std::memcmp(a.Data(), b.Data(), static_cast<size_t>(a.Length())) == 0;
}

TextValue operator+(const TextValue& a, const TextValue& b) {
  // With one side empty the other's body is shared, not copied. Otherwise b is cut to the room
  // that a leaves.
  if (b.IsEmpty()) return a;
  if (a.IsEmpty()) return b;
  int32_t b_length = b.Length();
  if (b_length > kMaxTextLength - a.Length()) b_length = kMaxTextLength - a.Length();
  TextBody* body = NewTextBody(a.Length() + b_length);
  std::memcpy(TextBytes(body), a.Data(), static_cast<size_t>(a.Length()));
  std::memcpy(TextBytes(body) + a.Length(), b.Data(), static_cast<size_t>(b_length));
  return TextValue(body);
}

TextValue operator+(const TextValue& a, const char* s) {
  // The copy shares a's body until the append gives it one of its own, so the operand keeps its
  // value.
  TextValue result = a;
  result.AppendString(s);
  return result;
}

TextValue operator+(uint8_t c, const TextValue& t) {
  TextValue result = TextValue::FromCharacter(c);
  result.Append(t);
  return result;
}

TextValue operator+(const TextValue& t, uint8_t c) {
  TextValue result = t;
  result.AppendCharacter(c);
  return result;
}

bool LessOrEqual(const TextValue& a, const TextValue& b) {
  return text_locale::Compare(a.Data(), a.Length(), b.Data(), b.Length()) <= 0;
}

}  // namespace kolvo
