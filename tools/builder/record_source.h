#pragma once
// The record form of a program source: the container's sections written one
// record after another, trees as nested elements named from the FuncCode
// table, texts with their translations, pictures, sounds and music as files.
// It is what `kolvo-build --source` writes, and it builds back into exactly
// the container it came from. A source in this form starts with the word
// `container` (after comments); docs/source-format.md describes it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kolvo::builder {

// True when the source's first word is `container`.
bool IsRecordSource(std::string_view source);

// The container bytes. Throws BuildError ("file:line:column: message").
std::vector<uint8_t> CompileRecordSource(std::string_view source, const std::string& file_name,
                                         const std::string& base_dir);

// The PALETTE section as the editor writes it: the 224 StdPalette colours.
std::vector<uint8_t> StandardPaletteBytes();

// A short tag for a Windows primary language id ("cs", "en"), or null.
const char* LanguageTag(uint32_t language_id);

}  // namespace kolvo::builder
