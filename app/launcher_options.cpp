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
    const bool takes_value = name == "--ticks" || name == "--screenshot" ||
                             name == "--frames" || name == "--input" || name == "--audio-out";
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
         "  PROGRAM             a Kolvo executable, a Windows executable with a .klvprg\n"
         "                      section, or a container file\n"
         "  --headless          run without a window\n"
         "  --ticks N           quit after N timer ticks\n"
         "  --screenshot FILE   write the screen as PNG at the end\n"
         "  --frames DIR        write the screen after every redraw\n"
         "  --input FILE        scripted user input\n"
         "  --audio-out FILE    write the sound output to a WAV file\n"
         "environment: KOLVO_DESKTOP_MODULE=FILE  the desktop host module to load for a\n"
         "                      window (default: libkolvo_desktop.so beside the runtime,\n"
         "                      in its ../lib/kolvo/, or where kolvo is installed)\n"
         "             KOLVO_PLAIN_CODE=1  compile without the routines chosen for common\n"
         "                      shapes (for comparing; programs behave the same)\n";
}

}  // namespace kolvo
