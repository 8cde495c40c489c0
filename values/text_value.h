#pragma once
// The program's text type: 8-bit characters in the current language's code
// page, held through a shared, copy-on-write body. Any byte value may occur;
// a 0 terminator always follows the last byte, so a text can be read as a C
// string, but only the operations that say so stop at an embedded 0.
#include <cstdint>

#include "values/shared_data.h"

namespace kolvo {

// Laid out as one block of length + 13 bytes: this head, the bytes, and the
// terminator.
struct TextBody : SharedBody {
  int32_t length;
  int32_t cache;  // -1 whenever a body is created or made unique for writing
};
static_assert(sizeof(TextBody) == 12, "text bytes start right after the 12-byte head");

constexpr int32_t kTextOverhead = 13;
// Longest text: the block size still fits the signed 32-bit length field.
constexpr int32_t kMaxTextLength = INT32_MAX - 64;

inline uint8_t* TextBytes(TextBody* body) { return reinterpret_cast<uint8_t*>(body) + sizeof(TextBody); }
inline const uint8_t* TextBytes(const TextBody* body) {
  return reinterpret_cast<const uint8_t*>(body) + sizeof(TextBody);
}

struct TextTraits {
  static TextBody* Empty();
  static void Destroy(TextBody* body);
  static TextBody* Clone(const TextBody& body);
};

// A fresh body of `length` bytes (contents not set, terminator written),
// reference count 0: the handle that takes it adds the first reference.
TextBody* NewTextBody(int32_t length);

class TextValue : public SharedHandle<TextBody, TextTraits> {
 public:
  TextValue() = default;
  explicit TextValue(TextBody* body) : SharedHandle(body) {}

  // c = 0 gives the empty text.
  static TextValue FromCharacter(uint8_t c);
  // n < 0 or absent p: up to the first 0 byte of p (absent p: nothing).
  static TextValue FromBytes(const void* p, int32_t n);
  static TextValue FromString(const char* s) { return FromBytes(s, -1); }
  // UTF-16 into the current code page. Characters the code page cannot hold
  // are dropped (there is no default character), so the result may be shorter.
  static TextValue FromWide(const char16_t* w, int32_t n);
  // Working directory as a Windows name in the code page, at most 260 bytes.
  static TextValue CurrentDirectory();
  // Creates a new empty file "KLV......" in $TMPDIR (or /tmp) and returns its
  // path; the empty text when no file can be made.
  static TextValue TemporaryFileName();
  static TextValue FromInteger(int32_t i);
  // Eight upper-case hexadecimal digits.
  static TextValue Hexadecimal(uint32_t u);

  int32_t Length() const { return body_->length; }
  bool IsEmpty() const { return body_->length == 0; }
  const uint8_t* Data() const { return TextBytes(body_); }
  const char* CStr() const { return reinterpret_cast<const char*>(TextBytes(body_)); }

  // --- modifying operations (each makes the body unique first) ---

  // The bytes, for writing in place (reading a file or a window's text into
  // a text sized first by SetLength). Makes the body unique.
  uint8_t* WritableData();
  // n < 0 counts as 0; new bytes are not initialised.
  void SetLength(int32_t n);
  void Append(const TextValue& t);
  void AppendBytes(const void* p, int32_t n);
  void AppendString(const char* s);
  // Character 0 stands for "no character", as in FromCharacter.
  void AppendCharacter(uint8_t c);
  void AppendWide(const char16_t* w, int32_t n);
  // v clamped to 0 .. 99: "07".
  void AppendTwoDigits(int32_t v);
  // As AppendTwoDigits with a leading 0 shown as a space: " 7".
  void AppendTwoDigitsSpaced(int32_t v);
  // v as a signed 16-bit value, clamped to 0 .. 9999: "0705".
  void AppendFourDigits(int32_t v);
  void Delete(int32_t pos, int32_t n);
  // Leading codes 1 .. 32 (so it stops at a 0 byte).
  void TrimLeft();
  // Trailing codes 0 .. 32.
  void TrimRight();
  // In the current language, up to the first 0 byte; the length never changes.
  void UpperCase();
  void LowerCase();
  // Deletes control bytes and " * / < > ? | ; returns `position` moved down
  // by the deleted bytes that stood before it.
  int32_t RemoveFileNameCharacters(int32_t position);

  // --- non-modifying operations ---

  TextValue Left(int32_t n) const;
  TextValue Right(int32_t n) const;
  TextValue Mid(int32_t pos, int32_t n) const;
  // 0 outside the text.
  uint8_t CharacterAt(int32_t pos) const;
  uint8_t LastCharacter() const;
  // -1 when not found; the empty t is found at 0.
  int32_t Find(const TextValue& t) const;
  // Scans up to the first 0 byte; c = 0 is never found.
  int32_t FindCharacter(uint8_t c) const;
  // Scans the whole length backwards.
  int32_t FindLastCharacter(uint8_t c) const;
  // Lines end with CR LF; a last line without one counts too.
  int32_t LineCount() const;
  // Line k (from 0) without its CR LF.
  TextValue Line(int32_t k) const;
  // The text between two (line, column) positions; negative values mean "the
  // end", and both of the second pair negative means up to the end of the text.
  TextValue Block(int32_t line1, int32_t column1, int32_t line2, int32_t column2) const;
  // `dst` must hold Length() bytes; no terminator is written.
  void CopyOut(void* dst) const;

  bool EqualsString(const char* s) const;
  bool EqualsCharacter(uint8_t c) const;

 private:
  // MakeUnique plus the cache-word rule.
  void PrepareWrite();
  // Grows the text by n bytes (n > 0, already clamped) and returns where they go.
  uint8_t* Extend(int32_t n);
};

bool operator==(const TextValue& a, const TextValue& b);
inline bool operator!=(const TextValue& a, const TextValue& b) { return !(a == b); }

TextValue operator+(const TextValue& a, const TextValue& b);
TextValue operator+(const TextValue& a, const char* s);
TextValue operator+(uint8_t c, const TextValue& t);
TextValue operator+(const TextValue& t, uint8_t c);

// a sorts before b or equal to it by the current language's collation.
bool LessOrEqual(const TextValue& a, const TextValue& b);

}  // namespace kolvo
