#pragma once
// The launcher's command line: options, the program file and the program's
// own arguments, and the command-line text that the program gets to see.
#include <string>
#include <vector>

#include "host/host.h"

namespace kolvo {

constexpr int kExitUsage = 2;

struct LaunchRequest {
  RunOptions options;
  std::string program;  // empty when none was given
  // The program's command line as words: PROGRAM ARGS...
  std::vector<std::string> program_words;
  std::string error;    // set when the options could not be read
  bool help = false;
  bool version = false;
  std::string trace_path;  // --trace FILE: one line per executed element
};

// Reads `kolvo [OPTIONS] PROGRAM [ARGS...]` (args without argv[0]). Options
// stop at the first word that is not one, or after "--".
LaunchRequest ParseLauncherArguments(const std::vector<std::string>& args);

// Options only, from one text (KOLVO_OPTIONS of an executable that carries its
// program): words split at white space, double quotes group a word.
LaunchRequest ParseOptionsText(const std::string& text);

// Words joined with single spaces; a word that is empty or holds a space or a
// tab is put in double quotes.
std::string JoinCommandLine(const std::vector<std::string>& words);

std::string UsageText();

}  // namespace kolvo
