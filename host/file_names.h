#pragma once
// Windows file names on this system. Programs name files as Windows does:
// "\" and "/" both separate, "X:" names a drive, names match without regard
// to case, and wildcards are * and ?. Here a drive is a folder of the drive
// table:
//
//   C:  a folder of the user's own, $XDG_DATA_HOME/kolvo/drive_c (default
//       ~/.local/share/kolvo/drive_c), made when it is first used
//   Z:  the root "/"
//   KOLVO_DRIVES="D=/media/cdrom;E=/mnt/stick" adds letters or replaces
//   them ("D=" removes one); entries that are not LETTER=PATH are skipped,
//   relative paths count from the directory the run started in.
//
// Everything here speaks UTF-8; the *CodePage forms convert the program's
// 8-bit texts on the way in and out.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kolvo {

struct DriveEntry {
  char letter = 'C';   // 'A' .. 'Z'
  std::string folder;  // absolute, without a trailing "/" ("/" itself for the root)
  bool user_folder = false;  // the default C: folder, made on first use
};

// The drive table, read from the environment on first use, in letter order.
const std::vector<DriveEntry>& DriveTable();
// Reads the environment again (tests change XDG_DATA_HOME and KOLVO_DRIVES).
void ReloadDriveTable();
// The folder of a drive letter (either case), made first when it is the
// user's C: folder; absent for a letter the table does not have.
std::optional<std::string> DriveFolder(char letter);
// Bit n set for each letter 'A' + n of the table.
uint32_t LogicalDrives();

// The path of this system that a Windows name stands for: a drive prefix
// through the table, a leading separator on the current directory's drive,
// anything else relative to the current directory; "." and ".." are taken
// lexically as Windows does (never above a drive's root). Each part that
// does not exist as written becomes the one entry of its directory that
// matches it without regard to case, when there is exactly one. Absent for
// an empty name or a drive the table does not have.
std::optional<std::string> HostPathOf(std::string_view windows_name);

// The Windows name of a path of this system: an absolute path becomes the
// letter of the table folder that holds it (the longest such folder; Z: for
// "/") followed by the rest with "\" separators; a relative one keeps its
// parts, "\" separated.
std::string WindowsNameOf(std::string_view host_path);

// Whether `name` matches a Windows pattern: * any run of characters, ? one
// character but never a dot (before a dot and at the end of the name it
// stands for nothing, so "file?.txt" matches "file.txt"), case ignored; a
// pattern ending in ".*" also matches the name
// without that extension (so "*.*" matches every name) and one ending in "."
// matches names without a dot. Linear in the lengths times each other.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// The names (without their directory) that a Windows pattern matches in its
// directory, files and directories alike, in name order (case ignored); "."
// and ".." come first where they match and the directory is not a drive's
// root. A pattern ending in a separator matches nothing.
std::vector<std::string> FindFiles(std::string_view windows_pattern);

// Case-insensitive comparison of two UTF-8 names (full case folding).
bool NamesEqualIgnoringCase(std::string_view a, std::string_view b);

// The same, for names 8-bit in a code page.
std::optional<std::string> HostPathOfCodePage(std::string_view name, uint32_t code_page);
std::string WindowsNameInCodePage(std::string_view host_path, uint32_t code_page);

}  // namespace kolvo
