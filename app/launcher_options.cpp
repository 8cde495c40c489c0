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
// "WxH" with both from 1 to 20000: a larger page would not fit in memory.
bool ParsePageSize(const std::string& text, int32_t* width, int32_t* height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  int32_t parts[2];
  const std::string halves[2] = {text.substr(0, x), text.substr(x + 1)};
  for (int i = 0; i < 2; ++i) {
    if (halves[i].empty() || halves[i].size() > 5) return false;
    int32_t value = 0;
    for (char c : halves[i]) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 20000) return false;
    parts[i] = value;
  }
  *width = parts[0];
  *height = parts[1];
  return true;
}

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
                             name == "--print-to" || name == "--print-page" ||
                             name == "--window-shot" || name == "--trace";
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
    } else if (name == "--print-to") {
      request->options.print_to_path = *value;
    } else if (name == "--print-page") {
      if (!ParsePageSize(*value, &request->options.print_page_width,
                         &request->options.print_page_height)) {
        request->error = "option '--print-page' needs WIDTHxHEIGHT in device pixels (1..20000), not '" +
                         *value + "'";
        return i;
      }
    } else if (name == "--window-shot") {
      request->options.window_shot_path = *value;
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
         "  --input FILE        scripted user input: keys, mouse, joysticks, window objects,\n"
         "                      dialog answers (see the README; a file or a pipe, at most\n"
         "                      64 MiB)\n"
         "  --window-shot FILE  desktop: write the main window with its controls as PNG\n"
         "  --audio-out FILE    write the sound output to a WAV file (22050 Hz 16-bit\n"
         "                      stereo, on the run's time line) instead of the sound card\n"
         "  --print-to FILE     headless: a printer whose pages are written as PNG files\n"
         "                      (FILE, then FILE-2.png, ...)\n"
         "  --print-page WxH    the headless printer's page in device pixels (4800x6600)\n"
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
         "  KOLVO_DRIVES        drive letters of the program's file names, as\n"
         "                      LETTER=FOLDER;... (D=/media/cdrom;E=/mnt/stick); C: is\n"
         "                      $XDG_DATA_HOME/kolvo/drive_c, Z: is /, LETTER= removes one\n"
         "  KOLVO_SOUNDFONT     the General MIDI soundfont (.sf2) for music\n"
         "  KOLVO_CDROM         the CD drive device (default /dev/cdrom)\n"
         "  SDL_AUDIODRIVER     the desktop host's sound driver (pulseaudio, alsa, or disk\n"
         "                      with SDL_DISKAUDIOFILE)\n"
         "  DISPLAY, WAYLAND_DISPLAY  the desktop the window opens on\n"
         "  KOLVO_DESKTOP_MODULE  the desktop host module to load for a window (default:\n"
         "                      libkolvo_desktop.so beside the runtime, in its\n"
         "                      ../lib/kolvo/, or where kolvo is installed)\n"
         "  KOLVO_PLAIN_CODE=1  compile without the routines chosen for common shapes\n"
         "                      (for comparing; programs behave the same)\n"
         "  QT_QPA_PLATFORM     offscreen runs the desktop host without a display\n"
         "  TMPDIR              the folder of temporary files (default /tmp)\n"
         "\n"
         "SIGTERM or Ctrl+C ends the program as closing its window does; a second one\n"
         "ends the process at once with 128 + the signal's number.\n"
         "Exit status: the program's return code; 2 for a usage error or a bad input\n"
         "script; 251 for a missing or damaged program; 252 when no main window can be\n"
         "made; 253 out of memory.\n";
}

}  // namespace kolvo
