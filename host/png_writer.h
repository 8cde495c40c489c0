#pragma once
// Writes a composed screen as a PNG: the palette indices of a bottom-up
// 8-bit frame go out as an indexed image with the screen's colours, so that
// a viewer shows what the window shows and the indices survive a read back.
#include <cstdint>
#include <string>

namespace kolvo {

// `frame` is width x height indices, bottom row first; `palette` 256 entries
// of blue, green, red, reserved. False when the file cannot be written.
bool WriteFramePng(const std::string& path, const uint8_t* frame, int32_t width, int32_t height,
                   const uint8_t* palette);

}  // namespace kolvo
