#pragma once
// Source texts are UTF-8; the container holds them 8-bit in the code page of
// their language block.
#include <cstdint>
#include <string>

namespace kolvo::builder {

// False when the code page is unknown or a character has no byte in it; then
// `error` says which.
bool EncodeInCodePage(const std::string& utf8, uint32_t code_page, std::string* out, std::string* error);

// The other way, for the dump; bytes without a character become U+FFFD.
std::string DecodeFromCodePage(const std::string& bytes, uint32_t code_page);

// Appends one byte of a quoted source text the way the lexer reads it back: quote
// and backslash escaped, CR, LF and TAB by letter, other controls as \xHH.
void AppendQuotedByte(std::string* out, unsigned char c);

}  // namespace kolvo::builder
