#include "app/launcher_options.h"

#include <cstdint>
#include <optional>

namespace kolvo {

namespace {

std::optional<uint64_t> ParseTickCount(const std::string& text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

// Reads the options at the front of `words`; returns the index of the first
// word that is not an option (words.size() when all were).
size_t ReadOptions(const std::vector<std::string>& words, LaunchRequest* request) {
  size_t i = 0;
  while (i < words.size()) {
    const std::string& word = words[i];
    if (word == "--") return i + 1;
    if (word.size() < 2 || word[0] != '-') return i;
    std::string name = word;
    std::optional<std::string> value;
    const size_t equals = word.find('=');
    if (word.starts_with("--") && equals != std::string::npos) {
      name = word.substr(0, equals);
      value = word.substr(equals + 1);
    }
    ++i;
    if (name == "--headless" && !value) {
      request->options.headless = true;
      continue;
    }
    if ((name == "--help" || name == "-h") && !value) {
      request->help = true;
      continue;
    }
    if (name == "--version" && !value) {
      request->version = true;
      continue;
    }
    const bool takes_value = name == "--ticks" || name == "--screenshot" ||
                             name == "--frames" || name == "--input" || name == "--audio-out" ||
                             name == "--trace";
    if (!takes_value) {
      request->error = "unknown option '" + word + "'";
      return i;
    }
    if (!value) {
      if (i >= words.size()) {
        request->error = "option '" + name + "' needs a value";
        return i;
      }
      value = words[i++];
    }
    if (name == "--ticks") {
      request->options.ticks = ParseTickCount(*value);
      if (!request->options.ticks) {
        request->error = "option '--ticks' needs a whole number of ticks, not '" + *value + "'";
        return i;
      }
    } else if (value->empty()) {
      request->error = "option '" + name + "' needs a value";
      return i;
    } else if (name == "--screenshot") {
      request->options.screenshot_path = *value;
    } else if (name == "--frames") {
      request->options.frames_directory = *value;
    } else if (name == "--input") {
      request->options.input_path = *value;
    } else if (name == "--trace") {
      request->trace_path = *value;
    } else {
      request->options.audio_out_path = *value;
    }
  }
  return i;
}

}  // namespace

LaunchRequest ParseLauncherArguments(const std::vector<std::string>& args) {
  LaunchRequest request;
  const size_t first = ReadOptions(args, &request);
  if (!request.error.empty()) return request;
  if (first < args.size()) {
    request.program = args[first];
    request.program_words.assign(args.begin() + static_cast<std::ptrdiff_t>(first), args.end());
  }
  return request;
}

LaunchRequest ParseOptionsText(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  LaunchRequest request;
  const size_t first = ReadOptions(words, &request);
  if (request.error.empty() && first < words.size()) {
    request.error = "KOLVO_OPTIONS holds '" + words[first] + "', which is not an option";
  }
  return request;
}

std::string JoinCommandLine(const std::vector<std::string>& words) {
  std::string line;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) line += ' ';
    const std::string& word = words[i];
    if (word.empty() || word.find_first_of(" \t") != std::string::npos) {
      line += '"' + word + '"';
    } else {
      line += word;
    }
  }
  return line;
}

std::string UsageText() {
  return "usage: kolvo [OPTIONS] PROGRAM [ARGS...]\n"
         "Runs a Kolvo program: PROGRAM is a Kolvo executable, a Windows executable with\n"
         "a .klvprg section, or a container file; it sees PROGRAM ARGS... as its command\n"
         "line. An executable that carries its program runs it by itself and takes these\n"
         "options from KOLVO_OPTIONS.\n"
         "\n"
         "  --headless          run without a window, on a virtual clock\n"
         "  --ticks N           quit after N timer ticks (as if the window were closed)\n"
         "  --screenshot FILE   write the screen as PNG at the end\n"
         "  --frames DIR        write the screen after every redraw as DIR/NNNNNN.png\n"
         "  --input FILE        scripted user input, one event a line (see the README)\n"
         "  --audio-out FILE    write the sound output to a WAV file\n"
         "  --trace FILE        write one line per executed element: its name, its place\n"
         "                      (function and child numbers) and the value it gave\n"
         "  -h, --help          this text\n"
         "  --version           the version\n"
         "  --                  the end of the options\n"
         "\n"
         "Environment:\n"
         "  KOLVO_OPTIONS       options of an executable that carries its program\n"
         "  KOLVO_LANGUAGE      the language (a Windows primary language id, 9 English,\n"
         "                      5 Czech; decimal or 0x hex); else LC_ALL, LC_MESSAGES, LANG\n"
         "  KOLVO_CLOCK         headless start time, YYYY-MM-DD HH:MM:SS (default\n"
         "                      2001-01-01 00:00:00); TZ its zone (default UTC)\n"
         "  KOLVO_DRIVES        the drives that programs see beside C: and Z: (README)\n"
         "  KOLVO_SOUNDFONT     the General MIDI soundfont (.sf2) for music\n"
         "  KOLVO_CDROM         the CD drive device (default /dev/cdrom)\n"
         "  QT_QPA_PLATFORM     offscreen runs the desktop host without a display\n"
         "\n"
         "Exit status: the program's return code; 2 for a usage error; 251 for a missing\n"
         "or damaged program; 252 when no main window can be made; 253 out of memory.\n";
}

}  // namespace kolvo
