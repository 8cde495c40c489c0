#pragma once
// Settings files in the form of Windows profile files: "[section]" lines,
// then "key=value" lines, read and changed as the platform's profile calls
// do. Section and key names match without regard to case (the bytes read in
// the given code page), names and values are trimmed of spaces and tabs, a
// value in matching quotes loses them, lines starting with ";" are comments,
// and lines may end with CR LF, LF or CR. The first section of a name and
// the first key of a name in it count.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kolvo {

// The value of `key` in `section`, absent when there is none.
std::optional<std::string> ProfileValue(std::string_view file, std::string_view section,
                                        std::string_view key, uint32_t code_page);

// The file's bytes with `key` of `section` set to `value`, or removed when
// `value` is absent. A missing key goes after the section's last entry, a
// missing section at the end of the file; new lines end with CR LF and
// everything else stays as it was.
std::string WithProfileValue(std::string_view file, std::string_view section,
                             std::string_view key, std::optional<std::string_view> value,
                             uint32_t code_page);

}  // namespace kolvo
