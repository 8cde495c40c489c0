/*
 * Converts texts between a Windows code page and UTF-8 in two hops, with UTF-16 in the middle,
 * using ICU converters. Both directions draw on one static cache that holds a single code page at
 * a time, so alternating between pages reopens converters on each switch. A failed conversion
 * gives an empty string, while ICU running out of memory goes to HostOutOfMemory. The name queries
 * open converters of their own just to see whether they exist.
 */
#include "host/code_page.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <climits>
#include <memory>
#include <vector>

#include "host/out_of_memory.h"

namespace kolvo {

namespace {

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenNamed(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name.c_str(), &status);
  // Handled apart from other failures, so that a lack of memory is not mistaken for an unknown
  // name and answered with another table.
  if (status == U_MEMORY_ALLOCATION_ERROR) HostOutOfMemory();
  if (U_FAILURE(status)) {
    if (converter != nullptr) ucnv_close(converter);
    return nullptr;
  }
  return Converter(converter);
}

// Windows names come first: ICU's "windows-N" tables are Microsoft's own
// (the IBM tables of the same number differ in a few positions).
std::vector<std::string> CandidateNames(uint32_t code_page) {
  const std::string number = std::to_string(code_page);
  return {"windows-" + number, "ibm-" + number, "cp" + number};
}

// The result can still be null, when even the fallback does not open; callers check for that.
Converter OpenCodePage(uint32_t code_page) {
  for (const std::string& name : CandidateNames(code_page)) {
    if (Converter converter = OpenNamed(name)) return converter;
  }
  return OpenNamed("windows-1252");
}

// ICU takes 32-bit lengths, so input beyond INT32_MAX units is cut off there.
int32_t ClampedLength(size_t size) {
  return size > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(size);
}

std::u16string ToUtf16(UConverter* converter, std::string_view bytes) {
  const int32_t length = ClampedLength(bytes.size());
  UErrorCode status = U_ZERO_ERROR;
  // A first pass with no buffer only measures. ICU reports the size through an overflow error,
  // which is therefore expected here.
  const int32_t needed = ucnv_toUChars(converter, nullptr, 0, bytes.data(), length, &status);
  if (status == U_MEMORY_ALLOCATION_ERROR) HostOutOfMemory();
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
  std::u16string out(static_cast<size_t>(needed), u'\0');
  // ICU functions do nothing when handed a failed status, so the overflow from measuring must be
  // cleared before the real pass.
  status = U_ZERO_ERROR;
  ucnv_toUChars(converter, out.data(), needed, bytes.data(), length, &status);
  if (status == U_MEMORY_ALLOCATION_ERROR) HostOutOfMemory();
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return {};
  return out;
}

std::string FromUtf16(UConverter* converter, const std::u16string& text) {
  const int32_t length = ClampedLength(text.size());
  UErrorCode status = U_ZERO_ERROR;
  // Measured first, as in ToUtf16, because lengths differ between encodings: one UTF-16 unit for
  // U+00E9 needs two bytes in UTF-8.
  const int32_t needed = ucnv_fromUChars(converter, nullptr, 0, text.data(), length, &status);
  if (status == U_MEMORY_ALLOCATION_ERROR) HostOutOfMemory();
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
  std::string out(static_cast<size_t>(needed), '\0');
  status = U_ZERO_ERROR;
  ucnv_fromUChars(converter, out.data(), needed, text.data(), length, &status);
  if (status == U_MEMORY_ALLOCATION_ERROR) HostOutOfMemory();
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return {};
  return out;
}

}  // namespace

std::string CodePageConverterName(uint32_t code_page) {
  for (const std::string& name : CandidateNames(code_page)) {
    if (OpenNamed(name)) return name;
  }
  return "windows-1252";
}

bool IsCodePageKnown(uint32_t code_page) {
  for (const std::string& name : CandidateNames(code_page)) {
    if (OpenNamed(name)) return true;
  }
  // No fallback here, so false marks a page that the conversions would read as 1252.
  return false;
}

namespace {

// Opening a converter costs thousands of instructions and texts cross this
// border on every console write and caption change, so the converters of
// the code page in use are kept (the runtime has one thread).
struct CachedConverters {
  uint32_t code_page = 0;
  Converter from;  // the code page, for reading
  Converter to;    // the code page with "?" for what it cannot express
  Converter utf8;
};

// The reference is to shared state: a later call with another code page closes the converters it
// held.
CachedConverters& ConvertersFor(uint32_t code_page) {
  static CachedConverters cached;
  if (!cached.utf8) cached.utf8 = OpenNamed("UTF-8");
  // The null test tells an unfilled cache from a request for page 0, the initial number, and
  // retries after a failed opening.
  if (!cached.from || cached.code_page != code_page) {
    cached.code_page = code_page;
    cached.from = OpenCodePage(code_page);
    // A second converter for the same page, since the substitute set below belongs to the
    // converter object.
    cached.to = OpenCodePage(code_page);
    // What the code page cannot express becomes "?", as the system's own
    // wide-to-multibyte conversion does.
    UErrorCode status = U_ZERO_ERROR;
    if (cached.to) ucnv_setSubstChars(cached.to.get(), "?", 1, &status);
  }
  // Drops shift state or a partial character left by an earlier text, which would otherwise leak
  // into the next one.
  for (UConverter* converter : {cached.from.get(), cached.to.get(), cached.utf8.get()}) {
    if (converter != nullptr) ucnv_reset(converter);
  }
  return cached;
}

}  // namespace

std::string CodePageToUtf8(std::string_view bytes, uint32_t code_page) {
  if (bytes.empty()) return {};
  CachedConverters& c = ConvertersFor(code_page);
  if (!c.from || !c.utf8) return {};
  // For example, byte E9 in page 1252 becomes U+00E9, then the bytes C3 A9.
  return FromUtf16(c.utf8.get(), ToUtf16(c.from.get(), bytes));
}

std::string Utf8ToCodePage(std::string_view utf8_text, uint32_t code_page) {
  if (utf8_text.empty()) return {};
  CachedConverters& c = ConvertersFor(code_page);
  if (!c.utf8 || !c.to) return {};
  return FromUtf16(c.to.get(), ToUtf16(c.utf8.get(), utf8_text));
}

// 0 is a real answer, for 1252, and does not mean "none"; an unlisted page such as 850 gives 1.
int32_t CharsetOfCodePage(uint32_t code_page) {
  switch (code_page) {
    case 1250: return 238;
    case 1251: return 204;
    case 1252: return 0;
    case 1253: return 161;
    case 1254: return 162;
    case 1256: return 178;
    case 1257: return 186;
    default: return 1;
  }
}

}  // namespace kolvo
