#pragma once
// Texts stay 8-bit in a Windows code page inside the system; these convert
// them where they leave it (terminal, widgets, file names). Bytes that the
// target cannot express become the converter's substitute character.
#include <cstdint>
#include <string>
#include <string_view>

namespace kolvo {

// ICU converter name for a Windows code page number ("windows-1250", "ibm-850").
std::string CodePageConverterName(uint32_t code_page);

// Whether ICU has a converter for this code page.
bool IsCodePageKnown(uint32_t code_page);

// An unknown code page is read as 1252.
std::string CodePageToUtf8(std::string_view bytes, uint32_t code_page);
std::string Utf8ToCodePage(std::string_view utf8, uint32_t code_page);

// The character set number of fonts for a code page's script; 1, the default
// set, for one without its own.
int32_t CharsetOfCodePage(uint32_t code_page);

}  // namespace kolvo
