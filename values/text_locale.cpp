/*
 * Converts, compares and changes the case of text in the program's current code page, using ICU.
 * The public functions read the code page and language from the global Language at each call and
 * look up a matching converter, collator or pair of case tables, which are opened or built on
 * first need and kept in small caches. Text passes through UTF-16 on its way to UTF-8, from UTF-8
 * and into the collator, while case changes are plain table lookups. The caches are unlocked
 * globals, and cached converters carry state between calls, so each conversion resets its
 * converter first.
 */
#include "values/text_locale.h"

#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <cstring>

#include "base/exit_routine.h"
#include "base/language.h"
#include "base/memory_manager.h"

namespace kolvo::text_locale {
namespace {

// Work space for a conversion: on the stack when small, else from the
// memory manager.
template <class T, int kLocal>
class Scratch {
 public:
  // The count is in elements, not bytes, and the contents are not set.
  explicit Scratch(int64_t n)
      : data_(n <= kLocal ? local_ : static_cast<T*>(memory::Allocate(n * static_cast<int64_t>(sizeof(T))))) {}
  ~Scratch() {
    if (data_ != local_) memory::Free(data_);
  }
  // A copy would be wrong in both cases: data_ points either into this very object or to a block
  // that the destructor frees.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  T* get() { return data_; }

 private:
  T local_[kLocal];
  T* data_;
};

struct LocaleEntry {
  uint32_t language_id;
  const char* name;
};

// The languages of the language table, by Windows primary language id.
constexpr LocaleEntry kLocales[] = {
    {0x02, "bg"}, {0x05, "cs"}, {0x06, "da"}, {0x07, "de"}, {0x08, "el"}, {0x09, "en"},
    {0x0A, "es"}, {0x0B, "fi"}, {0x0C, "fr"}, {0x0E, "hu"}, {0x0F, "is"}, {0x10, "it"},
    {0x13, "nl"}, {0x14, "nb"}, {0x15, "pl"}, {0x16, "pt"}, {0x18, "ro"}, {0x19, "ru"},
    {0x1A, "hr"}, {0x1B, "sk"}, {0x1C, "sq"}, {0x1D, "sv"}, {0x1F, "tr"},
};

// Opens the converter of a Windows code page; an unknown code page falls
// back to 1252, the code page of English.
UConverter* OpenCodePage(uint32_t code_page) {
  char name[32];
  // Code page 1250 opens the converter "windows-1250"; the longest 32-bit number still fits the
  // buffer.
  std::snprintf(name, sizeof name, "windows-%u", code_page);
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name, &status);
  // Lack of memory is told apart from an unknown code page, which alone leads to the fallback.
  if (status == U_MEMORY_ALLOCATION_ERROR) OutOfMemory();
  if (U_FAILURE(status) || converter == nullptr) {
    status = U_ZERO_ERROR;
    converter = ucnv_open("windows-1252", &status);
    if (status == U_MEMORY_ALLOCATION_ERROR) OutOfMemory();
    if (U_FAILURE(status)) return nullptr;
  }
  return converter;
}

constexpr int kCacheSlots = 8;

// The ICU objects opened last, by key (a code page or a language id); the
// oldest is closed to make room for a new one.
template <class Object, void (*Close)(Object*)>
class RecentObjects {
 public:
  // A hit does not renew the entry; its age counts from when it was opened, not from its last use.
  Object* Find(uint32_t key) const {
    for (const Slot& slot : slots_)
      if (slot.object != nullptr && slot.key == key) return slot.object;
    return nullptr;
  }

  // Call only after Find has missed, or a key would take two slots. With eight slots, the ninth
  // object closes the first, so a pointer from an earlier lookup must not be held across calls.
  Object* Keep(uint32_t key, Object* object) {
    Slot& slot = slots_[next_];
    next_ = (next_ + 1) % kCacheSlots;
    if (slot.object != nullptr) Close(slot.object);
    slot = {key, object};
    return object;
  }

 private:
  struct Slot {
    uint32_t key;
    Object* object;
  };
  Slot slots_[kCacheSlots] = {};
  int next_ = 0;
};

RecentObjects<UConverter, ucnv_close> converters;
RecentObjects<UCollator, ucol_close> collators;

// Lenient converters: characters the code page cannot hold are skipped.
UConverter* CurrentConverter() {
  const uint32_t code_page = Language.code_page;
  if (UConverter* cached = converters.Find(code_page)) return cached;
  UConverter* converter = OpenCodePage(code_page);
  if (converter == nullptr) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_SKIP, nullptr, nullptr, nullptr, &status);
  // Stored under the code page that was asked for, even if the fallback was opened, so the failing
  // open is not repeated.
  return converters.Keep(code_page, converter);
}

UCollator* CurrentCollator() {
  const uint32_t language_id = Language.language_id;
  if (UCollator* cached = collators.Find(language_id)) return cached;
  UErrorCode status = U_ZERO_ERROR;
  UCollator* collator = ucol_open(LocaleName(language_id), &status);
  if (status == U_MEMORY_ALLOCATION_ERROR) OutOfMemory();
  // A failure is not cached: the next call tries to open the collator again, and Compare falls
  // back to code order meanwhile.
  if (U_FAILURE(status) || collator == nullptr) return nullptr;
  return collators.Keep(language_id, collator);
}

// Byte-to-byte case tables of one code page in one language.
struct CaseTables {
  uint32_t code_page;
  uint32_t language_id;
  // Unused slots are all zero, so without this flag they would match code page 0 with language 0.
  bool ready;
  uint8_t upper[256];
  uint8_t lower[256];
};
CaseTables case_slots[kCacheSlots];
int case_next = 0;

using CaseFunction = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// The mapping of byte b, or b itself when the character does not map to
// exactly one character of the code page.
uint8_t MapByte(UConverter* strict, uint8_t b, CaseFunction map, const char* locale) {
  // The byte goes through three steps: to UTF-16, through the case function, and back to the code
  // page. In code page 1252, 0xE4 (a umlaut) becomes 0xC4, but 0xDF (sharp s) becomes the two
  // letters SS and therefore stays 0xDF. The locale matters too: in Turkish with code page 1254, i
  // becomes the dotted capital, 0xDD.
  if (b == 0) return 0;
  UErrorCode status = U_ZERO_ERROR;
  UChar wide[4];
  int32_t wide_length = ucnv_toUChars(strict, wide, 4, reinterpret_cast<const char*>(&b), 1, &status);
  if (U_FAILURE(status) || wide_length != 1) return b;
  UChar mapped[4];
  int32_t mapped_length = map(mapped, 4, wide, 1, locale, &status);
  if (U_FAILURE(status) || mapped_length != 1) return b;
  char back[4];
  int32_t back_length = ucnv_fromUChars(strict, back, 4, mapped, 1, &status);
  if (U_FAILURE(status) || back_length != 1) return b;
  return static_cast<uint8_t>(back[0]);
}

void BuildCaseTables(CaseTables& tables) {
  // Starting from the identity means that every early way out leaves usable tables that change
  // nothing.
  for (int b = 0; b < 256; ++b) tables.upper[b] = tables.lower[b] = static_cast<uint8_t>(b);
  // Opened separately from the cached converter, whose skip setting must stay, and closed at the
  // end.
  UConverter* strict = OpenCodePage(tables.code_page);
  if (strict == nullptr) return;
  UErrorCode status = U_ZERO_ERROR;
  // Stopping turns an unmappable character into an error that MapByte sees; ICU would otherwise
  // put a substitute into the table.
  ucnv_setToUCallBack(strict, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(strict, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  // The Greek rules of ICU drop accents when upper-casing; the system maps
  // each letter to its own capital, which the root rules do.
  const char* locale = LocaleName(tables.language_id);
  if (std::strcmp(locale, "el") == 0) locale = "";
  // Code pages with multi-byte characters keep the identity, since a single byte there need not be
  // a character.
  if (U_SUCCESS(status) && ucnv_getMaxCharSize(strict) == 1) {
    for (int b = 0; b < 256; ++b) {
      tables.upper[b] = MapByte(strict, static_cast<uint8_t>(b), u_strToUpper, locale);
      tables.lower[b] = MapByte(strict, static_cast<uint8_t>(b), u_strToLower, locale);
    }
  }
  ucnv_close(strict);
}

const CaseTables& CurrentCaseTables() {
  uint32_t code_page = Language.code_page;
  uint32_t language_id = Language.language_id;
  for (const CaseTables& tables : case_slots)
    if (tables.ready && tables.code_page == code_page && tables.language_id == language_id) return tables;
  // The slot filled longest ago is overwritten, so the returned reference is good only until a
  // later call needs a new table.
  CaseTables& tables = case_slots[case_next];
  case_next = (case_next + 1) % kCacheSlots;
  tables.code_page = code_page;
  tables.language_id = language_id;
  BuildCaseTables(tables);
  tables.ready = true;
  return tables;
}

// A null pointer counts as empty whatever the length says; a negative length means the text ends
// at a zero byte.
int32_t ByteLength(const uint8_t* p, int32_t n) {
  if (p == nullptr) return 0;
  if (n < 0) return static_cast<int32_t>(std::strlen(reinterpret_cast<const char*>(p)));
  return n;
}

// Appends code point c as UTF-8 if it fits entirely.
bool PutUtf8(uint32_t c, char* out, int32_t capacity, int32_t& written) {
  char bytes[4];
  int count;
  // The euro sign, 0x20AC, takes the three-byte branch and gives E2 82 AC.
  if (c < 0x80) {
    bytes[0] = static_cast<char>(c);
    count = 1;
  } else if (c < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (c >> 6));
    bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    count = 2;
  } else if (c < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (c >> 12));
    bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    count = 3;
  } else {
    bytes[0] = static_cast<char>(0xF0 | (c >> 18));
    bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
    count = 4;
  }
  // Checked before anything is copied, so the output never ends in half a character.
  if (written + count > capacity) return false;
  std::memcpy(out + written, bytes, count);
  written += count;
  return true;
}

}  // namespace

const char* LocaleName(uint32_t language_id) {
  for (const LocaleEntry& entry : kLocales)
    if (entry.language_id == language_id) return entry.name;
  // Unknown languages get English, so callers never receive a null name.
  return "en";
}

void ToUpper(uint8_t* p, int32_t n) {
  // A negative length does nothing here; unlike in the conversions, it does not ask for a search
  // for the terminating zero. The text changes in place and keeps its length, because each byte
  // maps to one byte.
  if (p == nullptr || n <= 0) return;
  const uint8_t* table = CurrentCaseTables().upper;
  for (int32_t i = 0; i < n; ++i) p[i] = table[p[i]];
}

void ToLower(uint8_t* p, int32_t n) {
  if (p == nullptr || n <= 0) return;
  const uint8_t* table = CurrentCaseTables().lower;
  for (int32_t i = 0; i < n; ++i) p[i] = table[p[i]];
}

int Compare(const uint8_t* a, int32_t a_length, const uint8_t* b, int32_t b_length) {
  // Negative lengths must be resolved first, as the work buffers are sized from them.
  a_length = ByteLength(a, a_length);
  b_length = ByteLength(b, b_length);
  Scratch<char16_t, 256> wide_a(a_length);
  Scratch<char16_t, 256> wide_b(b_length);
  int32_t na = ToWide(a, a_length, wide_a.get(), a_length);
  int32_t nb = ToWide(b, b_length, wide_b.get(), b_length);
  UCollator* collator = CurrentCollator();
  if (collator == nullptr) {
    // No collation data: code unit order.
    int common = u_strncmpCodePointOrder(wide_a.get(), wide_b.get(), na < nb ? na : nb);
    // Only the sign of the result has meaning: this path may return values other than -1, 0 and 1.
    if (common != 0) return common;
    // When the common part is equal the shorter text comes first, so "ab" sorts before "abc".
    return na < nb ? -1 : (na > nb ? 1 : 0);
  }
  return static_cast<int>(ucol_strcoll(collator, wide_a.get(), na, wide_b.get(), nb));
}

int32_t FromWide(const char16_t* w, int32_t n, uint8_t* out, int32_t capacity) {
  if (w == nullptr || out == nullptr || capacity <= 0) return 0;
  // A negative count means the text ends at a zero unit. The output gets no terminator; the return
  // value is its only length.
  if (n < 0) n = u_strlen(w);
  if (n == 0) return 0;
  UConverter* converter = CurrentConverter();
  if (converter == nullptr) return 0;
  ucnv_resetFromUnicode(converter);
  char* target = reinterpret_cast<char*>(out);
  const UChar* source = w;
  UErrorCode status = U_ZERO_ERROR;
  ucnv_fromUnicode(converter, &target, reinterpret_cast<char*>(out) + capacity, &source, w + n, nullptr, true,
                   &status);
  // A full buffer ends the conversion; what it holds is kept.
  ucnv_resetFromUnicode(converter);
  return static_cast<int32_t>(target - reinterpret_cast<char*>(out));
}

int32_t ToWide(const uint8_t* p, int32_t n, char16_t* out, int32_t capacity) {
  if (p == nullptr || out == nullptr || capacity <= 0) return 0;
  n = ByteLength(p, n);
  if (n == 0) return 0;
  UConverter* converter = CurrentConverter();
  if (converter == nullptr) return 0;
  ucnv_resetToUnicode(converter);
  UChar* target = out;
  const char* source = reinterpret_cast<const char*>(p);
  UErrorCode status = U_ZERO_ERROR;
  ucnv_toUnicode(converter, &target, out + capacity, &source, source + n, nullptr, true, &status);
  // Units that did not fit can wait inside the cached converter; this drops them.
  ucnv_resetToUnicode(converter);
  return static_cast<int32_t>(target - out);
}

int32_t FromUtf8(const char* s, int32_t n, uint8_t* out, int32_t capacity) {
  if (s == nullptr || out == nullptr || capacity <= 0) return 0;
  if (n < 0) n = static_cast<int32_t>(std::strlen(s));
  if (n == 0) return 0;
  // UTF-8 never needs more UTF-16 units than bytes.
  Scratch<char16_t, 512> wide(n);
  int32_t wide_length = 0;
  UErrorCode status = U_ZERO_ERROR;
  // Malformed sequences become U+FFFD, which FromWide then skips if the code page lacks it. Plain
  // ASCII fills all n units and leaves no room for a terminator; ICU reports that as a warning,
  // which U_FAILURE does not count.
  u_strFromUTF8WithSub(wide.get(), n, &wide_length, s, n, 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return 0;
  return FromWide(wide.get(), wide_length, out, capacity);
}

int32_t ToUtf8(const uint8_t* p, int32_t n, char* out, int32_t capacity) {
  if (p == nullptr || out == nullptr || capacity <= 0) return 0;
  n = ByteLength(p, n);
  if (n == 0) return 0;
  // A code page byte is at most two UTF-16 units.
  int64_t wide_capacity = 2 * static_cast<int64_t>(n) > INT32_MAX ? INT32_MAX : 2 * static_cast<int64_t>(n);
  Scratch<char16_t, 512> wide(wide_capacity);
  int32_t wide_length = ToWide(p, n, wide.get(), static_cast<int32_t>(wide_capacity));
  int32_t written = 0;
  for (int32_t i = 0; i < wide_length; ++i) {
    uint32_t c = wide.get()[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide_length && wide.get()[i + 1] >= 0xDC00 &&
        wide.get()[i + 1] < 0xE000) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step
      // of i then passes over the second half.
      c = 0x10000 + ((c - 0xD800) << 10) + (wide.get()[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      // Half of a pair standing alone has no UTF-8 form, so the replacement character takes its
      // place.
      c = 0xFFFD;
    }
    // Stops at the first character that does not fit, even if a later one would: with capacity 3,
    // an a, a euro sign and a b give just the a.
    if (!PutUtf8(c, out, capacity, written)) break;
  }
  return written;
}

}  // namespace kolvo::text_locale
