/*
 * Converts text between UTF-8 and a numbered code page through ICU, with UTF-16 as the stage in
 * between, and writes single bytes in escaped form. Encoding is strict: the first character
 * without a byte in the code page ends it with an error. Decoding has no failure result; it falls
 * back to code page 1252 and then to the raw bytes. Each direction opens its own converter and
 * closes it again, so calls share no state.
 */
#include "tools/builder/text_encoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <vector>

namespace kolvo::builder {
namespace {

// Code page 1252 is tried as windows-1252, then cp1252, then ibm-1252, since ICU knows different
// pages under different prefixes. The caller owns the converter and must close it; null means that
// no name matched.
UConverter* OpenCodePage(uint32_t code_page) {
  const std::string number = std::to_string(code_page);
  for (const std::string& name : {"windows-" + number, "cp" + number, "ibm-" + number}) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name.c_str(), &status);
    if (U_SUCCESS(status)) return converter;
  }
  return nullptr;
}

bool ToUtf16(const std::string& utf8, std::u16string* out) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  // The first call has no buffer and only measures, so a buffer overflow status is its normal
  // outcome.
  u_strFromUTF8(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
  out->assign(static_cast<size_t>(length), u'\0');
  // ICU functions do nothing when handed a failed status, so the overflow has to be cleared before
  // the real conversion.
  status = U_ZERO_ERROR;
  u_strFromUTF8(out->data(), length, nullptr, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
  return U_SUCCESS(status);
}

}  // namespace

bool EncodeInCodePage(const std::string& utf8, uint32_t code_page, std::string* out, std::string* error) {
  std::u16string wide;
  if (!ToUtf16(utf8, &wide)) {
    *error = "the text is not valid UTF-8";
    return false;
  }
  UConverter* converter = OpenCodePage(code_page);
  if (!converter) {
    *error = "unknown code page " + std::to_string(code_page);
    return false;
  }
  UErrorCode status = U_ZERO_ERROR;
  // Without the stop callback ICU would put a substitute byte in place of an unmappable character
  // and report success.
  ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  out->clear();
  // Character by character, so that the message can name the one that fails.
  for (size_t i = 0; i < wide.size();) {
    // A character beyond U+FFFF is a surrogate pair and must be converted as one: U+1F600 is the
    // two units D83D DE00, so n is 2.
    size_t n = (U16_IS_LEAD(wide[i]) && i + 1 < wide.size()) ? 2 : 1;
    char bytes[8];
    status = U_ZERO_ERROR;
    int32_t written = ucnv_fromUChars(converter, bytes, sizeof bytes, wide.data() + i, static_cast<int32_t>(n), &status);
    if (U_FAILURE(status) || written <= 0) {
      UChar32 cp = n == 2 ? U16_GET_SUPPLEMENTARY(wide[i], wide[i + 1]) : wide[i];
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
      *error = std::string("character ") + hex + " has no byte in code page " + std::to_string(code_page);
      ucnv_close(converter);
      return false;
    }
    out->append(bytes, static_cast<size_t>(written));
    i += n;
  }
  ucnv_close(converter);
  return true;
}

std::string DecodeFromCodePage(const std::string& bytes, uint32_t code_page) {
  UConverter* converter = OpenCodePage(code_page);
  if (!converter) converter = OpenCodePage(1252);
  if (!converter) return bytes;
  std::vector<UChar> wide(bytes.size() * 2 + 2);
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = ucnv_toUChars(converter, wide.data(), static_cast<int32_t>(wide.size()), bytes.data(),
                            static_cast<int32_t>(bytes.size()), &status);
  ucnv_close(converter);
  if (U_FAILURE(status)) return bytes;
  std::string out;
  // One UTF-16 unit needs at most three UTF-8 bytes: byte 0x80 in code page 1252 is the single
  // unit 20AC and becomes E2 82 AC.
  out.resize(static_cast<size_t>(n) * 3 + 4);
  int32_t length = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, wide.data(), n, 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return bytes;
  out.resize(static_cast<size_t>(length));
  return out;
}

// Bytes from 0x80 up pass through unchanged, so a UTF-8 sequence fed byte by byte stays whole.
void AppendQuotedByte(std::string* out, unsigned char c) {
  if (c == '"' || c == '\\') {
    *out += '\\';
    *out += static_cast<char>(c);
  } else if (c == '\r') {
    *out += "\\r";
  } else if (c == '\n') {
    *out += "\\n";
  } else if (c == '\t') {
    *out += "\\t";
  } else if (c < 0x20 || c == 0x7F) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", c);
    *out += buf;
  } else {
    *out += static_cast<char>(c);
  }
}

}  // namespace kolvo::builder
