/*
 * Translates between Windows file names with drive letters and host paths, and lists files by
 * wildcard. A table of drives, built on first use from defaults and the KOLVO_DRIVES variable,
 * ties each letter to a host folder. Names going in are split into parts and looked up below their
 * drive's folder, without regard to case where the exact spelling is missing; names coming out get
 * the drive whose folder holds them most closely. Case is compared by Unicode folding throughout,
 * and the code page variants convert to or from UTF-8 around the same functions.
 */
#include "host/file_names.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/unistr.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

#include "host/code_page.h"

namespace kolvo {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string WorkingDirectory() {
  char buffer[PATH_MAX + 1];
  // The root stands in when the working directory cannot be read, so the result is an absolute
  // path either way.
  if (getcwd(buffer, sizeof buffer) == nullptr) return "/";
  return buffer;
}

// Repeated separators go, and a trailing one unless it is the root.
std::string TidyAbsolute(std::string_view path) {
  // "/srv//data/" becomes "/srv/data"; "." and ".." parts are kept as they are.
  std::string out;
  for (char c : path) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out += c;
  }
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string Absolute(std::string_view path) {
  if (!path.empty() && path[0] == '/') return TidyAbsolute(path);
  return TidyAbsolute(WorkingDirectory() + "/" + std::string(path));
}

std::string UserDataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Only an absolute XDG_DATA_HOME counts; a relative one is passed over as if unset.
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  std::string base;
  if (home != nullptr && home[0] != 0) {
    base = home;
  } else if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir) {
    base = entry->pw_dir;
  } else {
    base = "/tmp";
  }
  return base + "/.local/share";
}

void SetDrive(std::vector<DriveEntry>& table, DriveEntry entry) {
  for (DriveEntry& existing : table) {
    if (existing.letter == entry.letter) {
      // The whole entry is replaced, including user_folder, so a C drive set through KOLVO_DRIVES
      // is no longer created on demand.
      existing = std::move(entry);
      return;
    }
  }
  table.push_back(std::move(entry));
}

void RemoveDrive(std::vector<DriveEntry>& table, char letter) {
  std::erase_if(table, [letter](const DriveEntry& e) { return e.letter == letter; });
}

std::vector<DriveEntry> LoadTable() {
  std::vector<DriveEntry> table;
  table.push_back({'C', TidyAbsolute(UserDataHome() + "/kolvo/drive_c"), true});
  table.push_back({'Z', "/", false});
  if (const char* setting = std::getenv("KOLVO_DRIVES"); setting != nullptr) {
    std::string_view rest(setting);
    while (!rest.empty()) {
      // The last item has no semicolon; find then gives npos, and the min turns that into the rest
      // of the string.
      const size_t end = std::min(rest.find(';'), rest.size());
      std::string_view item = rest.substr(0, end);
      rest.remove_prefix(std::min(end + 1, rest.size()));
      while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
      // An item that is not a letter, an equals sign and a folder is skipped without stopping the
      // rest. "d=/srv/data;Z=" maps D to /srv/data and removes Z, since an empty folder takes the
      // drive away.
      if (item.size() < 2 || !IsAsciiLetter(item[0]) || item[1] != '=') continue;
      const char letter = UpperLetter(item[0]);
      const std::string_view folder = item.substr(2);
      if (folder.empty()) {
        RemoveDrive(table, letter);
      } else {
        SetDrive(table, {letter, Absolute(folder), false});
      }
    }
  }
  // The order by letter also settles ties in HoldingDrive, where the first of two equal folders
  // wins.
  std::sort(table.begin(), table.end(),
            [](const DriveEntry& a, const DriveEntry& b) { return a.letter < b.letter; });
  return table;
}

std::vector<DriveEntry>& Table() {
  // Read from the environment once; a later change shows only after ReloadDriveTable.
  static std::vector<DriveEntry> table = LoadTable();
  return table;
}

const DriveEntry* FindDrive(char letter) {
  letter = UpperLetter(letter);
  for (const DriveEntry& entry : Table()) {
    if (entry.letter == letter) return &entry;
  }
  return nullptr;
}

void MakeDirectories(const std::string& path) {
  // Makes each parent in turn: for "/a/b" first "/a", then "/a/b". Errors are ignored, as a parent
  // that exists already makes mkdir fail too.
  for (size_t k = 1; k <= path.size(); ++k) {
    if (k == path.size() || path[k] == '/') mkdir(path.substr(0, k).c_str(), 0777);
  }
}

bool IsUnder(std::string_view path, std::string_view folder) {
  if (folder == "/") return true;
  if (path.size() < folder.size() || path.substr(0, folder.size()) != folder) return false;
  // The character after the folder must be a slash, or "/srv/database" would count as being under
  // "/srv/data".
  return path.size() == folder.size() || path[folder.size()] == '/';
}

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX + 1];
  // A path that cannot be resolved, for example one that does not exist yet, is used as it stands.
  if (realpath(path.c_str(), buffer) == nullptr) return path;
  return buffer;
}

// The table entry whose folder holds the absolute path (the longest), with
// the folder's form that matched.
const DriveEntry* HoldingDrive(std::string_view path, std::string* matched_folder) {
  const DriveEntry* best = nullptr;
  size_t best_length = 0;
  for (const DriveEntry& entry : Table()) {
    // Both the folder as set and its form with links resolved are tried, because getcwd reports
    // resolved paths while the table may name a link.
    for (const std::string& folder : {entry.folder, RealPath(entry.folder)}) {
      if (!IsUnder(path, folder)) continue;
      // The root counts as length 0, so any longer folder beats it: with Z on "/" and D on
      // "/srv/data", the path "/srv/data/x" belongs to D.
      const size_t length = folder == "/" ? 0 : folder.size();
      if (best == nullptr || length > best_length) {
        best = &entry;
        best_length = length;
        if (matched_folder != nullptr) *matched_folder = folder;
      }
    }
  }
  return best;
}

std::string Join(const std::string& directory, std::string_view name) {
  // An empty directory stands for the start of a relative name, which must not gain a leading
  // slash.
  if (directory.empty()) return std::string(name);
  if (directory == "/") return "/" + std::string(name);
  return directory + "/" + std::string(name);
}

bool Exists(const std::string& path) {
  struct stat facts;
  // lstat looks at the entry itself, so a link whose target is gone still exists.
  return lstat(path.c_str(), &facts) == 0;
}

icu::UnicodeString Folded(std::string_view utf8) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(std::min<size_t>(utf8.size(), INT32_MAX))));
  // Full folding can change the length, as "ß" becomes "ss", so folded text is for comparing and
  // not for indexing into the original name.
  text.foldCase();
  return text;
}

// Whole code points, so that a question mark in a pattern takes one character even where UTF-16
// needs two units.
std::u32string FoldedCodePoints(std::string_view utf8) {
  const icu::UnicodeString text = Folded(utf8);
  std::u32string out;
  out.reserve(static_cast<size_t>(text.length()));
  for (int32_t k = 0; k < text.length(); k = text.moveIndex32(k, 1)) {
    out += static_cast<char32_t>(text.char32At(k));
  }
  return out;
}

// The only entry of `directory` equal to `name` without regard to case.
std::optional<std::string> UniqueCaseMatch(const std::string& directory, std::string_view name) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return std::nullopt;
  const icu::UnicodeString wanted = Folded(name);
  std::optional<std::string> found;
  int count = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view entry_name(entry->d_name);
    if (entry_name == "." || entry_name == "..") continue;
    if (Folded(entry_name) == wanted) {
      ++count;
      found = std::string(entry_name);
    }
  }
  closedir(dir);
  // Two entries such as "Readme" and "README" both match "readme"; neither is preferred, and the
  // caller gets nothing.
  if (count != 1) return std::nullopt;
  return found;
}

// Matches without recursion by remembering the last star and where its text began. On a mismatch
// that star takes one more character and matching resumes behind it. For "*ab" and "aab" the star
// first takes nothing, "b" fails against the second "a", then the star takes one "a" and the rest
// matches. Going back to the last star alone is enough, since an earlier one could gain nothing by
// taking more.
bool PlainMatch(std::u32string_view pattern, std::u32string_view name) {
  size_t p = 0;
  size_t n = 0;
  size_t star = std::u32string_view::npos;
  size_t mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == U'*') {
      star = p++;
      mark = n;
    } else if (p < pattern.size() && pattern[p] == U'?' && name[n] == U'.') {
      ++p;  // a ? never takes a dot: it stands for nothing there
    } else if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (star != std::u32string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  // Stars, and question marks at the end of the name, stand for nothing.
  while (p < pattern.size() && (pattern[p] == U'*' || pattern[p] == U'?')) ++p;
  return p == pattern.size();
}

bool IsDriveRoot(const std::string& path) {
  // Links are resolved on both sides, so a drive's folder is recognised whichever way it was
  // reached.
  const std::string absolute = RealPath(Absolute(path));
  for (const DriveEntry& entry : Table()) {
    if (absolute == entry.folder || absolute == RealPath(entry.folder)) return true;
  }
  return false;
}

}  // namespace

const std::vector<DriveEntry>& DriveTable() { return Table(); }

// Assigns into the same vector, so the reference from DriveTable stays valid, but pointers and
// references to its entries do not.
void ReloadDriveTable() { Table() = LoadTable(); }

std::optional<std::string> DriveFolder(char letter) {
  const DriveEntry* entry = FindDrive(letter);
  if (entry == nullptr) return std::nullopt;
  // The default C folder is created when it is first asked for, not when the table is loaded; a
  // drive set by the user is not created.
  if (entry->user_folder && !Exists(entry->folder)) MakeDirectories(entry->folder);
  return entry->folder;
}

uint32_t LogicalDrives() {
  uint32_t mask = 0;
  // Bit 0 is A, so C and Z alone give 0x4 + 0x2000000 = 0x2000004.
  for (const DriveEntry& entry : Table()) mask |= uint32_t{1} << (entry.letter - 'A');
  return mask;
}

std::optional<std::string> HostPathOf(std::string_view name) {
  // Anything from the first zero character on is ignored; without one, find gives npos and the
  // whole name stays.
  name = name.substr(0, name.find('\0'));
  if (name.empty()) return std::nullopt;
  std::string base;
  bool rooted = false;
  // "C:x" and "C:\x" give the same path, as no working directory is kept for each drive.
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') {
    const std::optional<std::string> folder = DriveFolder(name[0]);
    if (!folder) return std::nullopt;
    base = *folder;
    rooted = true;
    name.remove_prefix(2);
  } else if (IsSeparator(name[0])) {
    // A name that starts with a separator belongs to the drive that holds the working directory,
    // or to the host's root if no drive does.
    const DriveEntry* drive = HoldingDrive(WorkingDirectory(), nullptr);
    base = drive != nullptr ? *DriveFolder(drive->letter) : "/";
    rooted = true;
  }

  std::vector<std::string_view> parts;
  while (!name.empty()) {
    size_t end = 0;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    const std::string_view part = name.substr(0, end);
    name.remove_prefix(std::min(end + 1, name.size()));
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // ".." is worked out on the text, before links are seen. A rooted name drops what would
      // climb past its base, so "C:\a\..\..\b" becomes b in C's folder; a relative name keeps its
      // leading ".." parts.
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
      }
      continue;
    }
    parts.push_back(part);
  }

  std::string path = base;
  bool look_up = true;
  for (const std::string_view part : parts) {
    std::string candidate = Join(path, part);
    // The exact spelling comes first, so the directory is scanned only when that is missing.
    if (look_up && part != ".." && !Exists(candidate)) {
      if (std::optional<std::string> match = UniqueCaseMatch(path, part)) {
        candidate = Join(path, *match);
      } else {
        // From here on the parts are joined as spelled, so a name for a file yet to be created
        // still gets a path.
        look_up = false;  // nothing below a missing part can exist
      }
    }
    path = std::move(candidate);
  }
  // A relative name such as "a\.." leaves no parts, which means the working directory.
  if (path.empty()) path = ".";
  return path;
}

std::string WindowsNameOf(std::string_view host_path) {
  // A relative path gets no drive; only its slashes change.
  if (host_path.empty() || host_path[0] != '/') {
    std::string name(host_path);
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
  }
  const std::string path = TidyAbsolute(host_path);
  std::string folder;
  const DriveEntry* drive = HoldingDrive(path, &folder);
  std::string rest = path;
  std::string name;
  if (drive != nullptr) {
    // Skips the folder and the slash after it. With D on "/srv/data", "/srv/data/a/b" gives
    // "D:\a\b"; for the folder itself the min stops at the end of the path, which leaves "D:\".
    rest = folder == "/" ? path.substr(1) : path.substr(std::min(folder.size() + 1, path.size()));
    name = std::string(1, drive->letter) + ":\\";
  } else {
    rest = path.substr(1);
    name = "\\";
  }
  std::replace(rest.begin(), rest.end(), '/', '\\');
  return name + rest;
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  const std::u32string p = FoldedCodePoints(pattern);
  const std::u32string n = FoldedCodePoints(name);
  if (PlainMatch(p, n)) return true;
  const std::u32string_view view(p);
  // A final ".*" may also stand for no extension, so "*.*" matches "Makefile" by way of "*".
  if (view.size() >= 2 && view.substr(view.size() - 2) == U".*") {
    return PlainMatch(view.substr(0, view.size() - 2), n);
  }
  // A final dot asks for a name without a dot: "*." matches "Makefile" but not "a.txt".
  if (!view.empty() && view.back() == U'.' && n.find(U'.') == std::u32string::npos) {
    return PlainMatch(view.substr(0, view.size() - 1), n);
  }
  return false;
}

std::vector<std::string> FindFiles(std::string_view pattern) {
  pattern = pattern.substr(0, pattern.find('\0'));
  size_t cut = std::string_view::npos;
  for (size_t k = pattern.size(); k > 0; --k) {
    if (IsSeparator(pattern[k - 1])) {
      // The cut falls after the separator, so "C:\*.txt" splits into "C:\" and "*.txt". Wildcards
      // are applied to the last part only.
      cut = k;
      break;
    }
  }
  if (cut == std::string_view::npos && pattern.size() >= 2 && IsAsciiLetter(pattern[0]) &&
      pattern[1] == ':') {
    // "D:*.txt" has no separator, so the drive prefix becomes the directory.
    cut = 2;
  }
  const std::string_view directory_name =
      cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut);
  const std::string_view name_pattern =
      cut == std::string_view::npos ? pattern : pattern.substr(cut);
  // A pattern that ends in a separator or is a bare "D:" names no files.
  if (name_pattern.empty()) return {};

  std::string directory = ".";
  if (!directory_name.empty()) {
    const std::optional<std::string> resolved = HostPathOf(directory_name);
    if (!resolved) return {};
    directory = *resolved;
  }
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return {};
  std::vector<std::pair<icu::UnicodeString, std::string>> found;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view entry_name(entry->d_name);
    if (entry_name == "." || entry_name == "..") continue;
    if (MatchesWildcard(name_pattern, entry_name)) {
      // The folded form is stored beside each name so that the sort need not fold at every
      // comparison.
      found.emplace_back(Folded(entry_name), std::string(entry_name));
    }
  }
  closedir(dir);
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    const int8_t order = a.first.compareCodePointOrder(b.first);
    // Names that differ only in case fall back to byte order, which makes the result independent
    // of the order readdir gives.
    return order != 0 ? order < 0 : a.second < b.second;
  });

  std::vector<std::string> names;
  // The dot entries are left out at a drive's root, and elsewhere come first if the pattern
  // matches them. The result holds bare names without the directory.
  if (!IsDriveRoot(directory)) {
    for (const char* dots : {".", ".."}) {
      if (MatchesWildcard(name_pattern, dots)) names.emplace_back(dots);
    }
  }
  for (auto& [key, name] : found) names.push_back(std::move(name));
  return names;
}

bool NamesEqualIgnoringCase(std::string_view a, std::string_view b) {
  // Folding does not normalise, so an accented letter and the same letter with a combining accent
  // stay different.
  return Folded(a) == Folded(b);
}

std::optional<std::string> HostPathOfCodePage(std::string_view name, uint32_t code_page) {
  // The name is cut at its first zero byte before conversion, so bytes behind it are not decoded.
  return HostPathOf(CodePageToUtf8(name.substr(0, name.find('\0')), code_page));
}

std::string WindowsNameInCodePage(std::string_view host_path, uint32_t code_page) {
  return Utf8ToCodePage(WindowsNameOf(host_path), code_page);
}

}  // namespace kolvo
