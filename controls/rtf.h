#pragma once
// Rich text in the RTF form that rich edit fields stream in and out: a
// small writer and reader for paragraphs, bold, italic, underline,
// strike-out, font face and size, and colour. Run texts are UTF-8; the RTF
// bytes are in a Windows code page (\ansicpg), other characters as \uN.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/control_host.h"

namespace kolvo {

// The RTF of the runs; `code_page` for \ansicpg and the bytes, `face` and
// `half_points` for the default font.
std::string WriteRtf(const std::vector<RichRun>& runs, uint32_t code_page,
                     std::string_view face = "Arial", int32_t half_points = 20);

// The runs of an RTF text; anything it cannot read is skipped, never more
// than the input is read, and nesting is followed to a fixed depth.
std::vector<RichRun> ReadRtf(std::string_view rtf, uint32_t default_code_page);

// Whether a text is to be read as RTF: it starts with {\rtf.
bool LooksLikeRtf(std::string_view text);

}  // namespace kolvo
