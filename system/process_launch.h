#pragma once
// Running a command line as a new process, and creating directories with
// their missing parents. Texts are 8-bit in the current code page; "\" and
// "/" both separate the parts of a path. Failures set the file error flag.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kolvo {

// Leading characters up to code 32 are ignored; an empty command gives 0 at
// once. The text is first started as a program with its arguments (split as
// below); when that fails, "X:" is a drive change (there are no drives here:
// it fails), "cd PATH" (cd followed by a tab, a space, "." or "\") changes
// the current directory, and anything else runs as `/bin/sh -c TEXT`.
// Waiting: the process's exit code; not waiting: 0. A failure gives 1 and
// sets the file error flag.
int32_t RunCommand(std::string_view command, bool wait);

// The words of a command line, split as the original platform's C runtime
// splits them: white space (space, tab) separates words outside double
// quotes; 2n backslashes before a double quote give n backslashes and the
// quote opens or closes quoting, 2n + 1 give n backslashes and a literal
// quote; "" inside quotes is a literal quote; other backslashes stand as they
// are. The first word, the program, is read without backslash escapes and
// with "\" turned into "/".
std::vector<std::string> SplitCommandLine(std::string_view utf8);

// Creates one directory (leading characters up to code 32, trailing ones and
// trailing separators removed first); true when it was created or already
// exists as a directory.
bool CreateDirectoryOne(std::string_view path);

// Creates the directory and every missing directory above it; true when the
// directory exists at the end. When an intermediate directory cannot be
// made the result is false and those created before it remain.
bool CreateDirectoryPath(std::string_view path);

}  // namespace kolvo
