/*
 * Builds a page that carries a program for the browser. One function finds the path of the runtime
 * page, another cuts the container out of a program file, and MakeWebPage puts that container, as
 * base64 in a script element, where the mark was. They do not call each other: the caller reads
 * the runtime page and passes its text on.
 */
#include "tools/builder/web_page.h"

#include <unistd.h>

#include <cstdlib>

#include "base/container.h"
#include "base/executable_image.h"
#include "tools/builder/bounded_file.h"

namespace kolvo::builder {

std::string FindWebRuntime() {
  const char* chosen = std::getenv("KOLVO_WEB_RUNTIME");
  // An empty value counts as unset. A path given here is returned without a look at whether the
  // file exists.
  if (chosen != nullptr && *chosen != 0) return chosen;
  char self[4096];
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  std::string dir(self, static_cast<size_t>(n));
  // The slash is kept, so that the places below can be appended directly.
  dir = dir.substr(0, dir.find_last_of('/') + 1);
  for (const char* place : {"", "../build-web/", "../share/kolvo/"}) {
    const std::string path = dir + place + "kolvo-web.html";
    if (access(path.c_str(), R_OK) == 0) return path;
  }
  return {};
}

std::string Base64(const uint8_t* bytes, size_t size) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Every started group of three bytes takes four characters: 4 bytes give 8.
  out.reserve((size + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    // Three bytes form one 24-bit number, read as four 6-bit digits from the top: "Man" becomes
    // "TWFu".
    const uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  // One byte left over fills two digits, the second padded with zero bits: "M" becomes "TQ==". Two
  // bytes fill three: "Ma" becomes "TWE=".
  if (size - i == 1) {
    const uint32_t v = uint32_t{bytes[i]} << 16;
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += "==";
  } else if (size - i == 2) {
    const uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8;
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

bool MakeWebPage(const std::string& runtime_page, const std::vector<uint8_t>& container,
                 std::string* page, std::string* error) {
  // Only the first mark is replaced, and without one the output page is not touched.
  const size_t mark = runtime_page.find(kWebProgramMark);
  if (mark == std::string::npos) {
    *error = "it is not a Kolvo browser runtime (it has no program mark)";
    return false;
  }
  // Base64 holds no character that could end the script early.
  const std::string script =
      "<script>var KOLVO_PROGRAM = \"" + Base64(container.data(), container.size()) + "\";</script>";
  *page = runtime_page.substr(0, mark) + script +
          runtime_page.substr(mark + std::char_traits<char>::length(kWebProgramMark));
  return true;
}

bool ContainerOfProgramFile(const std::string& path, std::vector<uint8_t>* container,
                            std::string* error) {
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!ReadRegularFile(path, kRuntimeSizeCap, "programs", &bytes, &reason)) {
    *error = "cannot read '" + path + "': " + reason;
    return false;
  }
  const ContainerLocation location = LocateContainerInFile(bytes.data(), bytes.size());
  // A page that could only end with "damaged program" is refused here.
  ContainerView view;
  if (location.source == ContainerSource::kNone ||
      CheckContainer(bytes.data() + location.offset, location.size, &view) != ContainerStatus::kValid) {
    *error = "'" + path + "' holds no Kolvo program (no container, executable or source)";
    return false;
  }
  // Copies just the container's range, leaving behind the executable that may surround it.
  container->assign(bytes.begin() + static_cast<std::ptrdiff_t>(location.offset),
                    bytes.begin() + static_cast<std::ptrdiff_t>(location.offset + location.size));
  return true;
}

}  // namespace kolvo::builder
