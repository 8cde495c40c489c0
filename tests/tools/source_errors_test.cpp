// Bad sources: every error names the file, line and column of its cause.
#include <gtest/gtest.h>

#include <string>

#include "tools/builder/program_compiler.h"

namespace kolvo::builder {
namespace {

// Feeds faulty sources to the compiler and checks that the BuildError describes the cause and
// where it stands. The table pairs each source with its line and column and a part of the message,
// and one loop compiles them all as "t.kls". A last test covers a source file that cannot be read,
// where no line or column exists and 1:1 is reported. Messages are matched as substrings, so their
// remaining words may change without touching the table.
struct BadSource {
  const char* source;
  const char* position;  // "line:column"
  const char* message;   // part of the message
};

// Positions count from 1, and columns count characters, not bytes: in the source with the ß in
// quotes, foo stands at 3:22 although the two-byte letter puts it at byte 23. An error found at
// the end of the source points just past the last character, such as 1:9 for "number x". When one
// source could fail in several ways, the entry expects the error that is reported first.
const BadSource kBadSources[] = {
    // Characters and tokens.
    {"main { body { $ } }", "1:15", "unexpected character '$'"},
    {"main { body { console_write(\"abc) } }", "1:29", "unterminated text"},
    {"main { body { console_write(\"a\\q\") } }", "1:31", "unknown escape '\\q'"},
    {"main { body { return_code(1.2.3) } }", "1:30", "expected ')', found '.3'"},
    {"main { body { wait(0.5s) } }", "1:20", "malformed number '0.5s': a number is digits with an optional fraction"},
    {"main { body { return_code(1 + 2) } }", "1:29", "expected ')', found '+'; an operator stands before its operands: +(a, b)"},
    {"main { body { if(if_cond(1 >= 2)) } }", "1:28", "expected ')', found '>='; an operator stands before its operands: >=(a, b)"},
    {"// \xC3\x9F comment\nmain { body {\n  console_write(\"\xC3\x9F\") foo } }", "3:22", "unknown name 'foo'"},
    // Structure.
    {"number x", "1:9", "the program has no main function"},
    {"number x\nnumber x\nmain { body { } }", "2:1", "'x' is already defined at line 1"},
    {"number caption\nmain { body { } }", "1:1", "'caption' is the name of an element"},
    {"function f { function g(number a) { body { } } body { } }\nmain { body { } }", "1:25",
     "a nested function works on its parent's frame"},
    {"sprite s = sprite { phases 2 rest 3 }\nmain { body { } }", "1:12", "no more resting phases than phases"},
    {"map m = map 2 1 { }\nmain { body { } }", "1:9", "the map has 0 cells, 2 x 1 needs 2"},
    // Names and types.
    {"main { body { foo } }", "1:15", "unknown name 'foo'"},
    {"main { body { @9999 } }", "1:15", "FuncCode 9999 is not an element"},
    {"main { body { x.size } }", "1:15", "'x' is not a list or a list member"},
    {"main { body { if { if_cond(5) } } }", "1:28", "'if_cond' of 'if' takes a logic value; the number 5 gives number"},
    {"main { body { if { while_cond(true) } } }", "1:20", "'while_cond' is not a parameter of 'if'"},
    {"main { body { if { then { 5 } } } }", "1:27", "'then' of 'if' holds commands"},
    {"main { body { 5 } }", "1:15", "the function body holds commands"},
    {"number n\nmain { body { n(\"x\") } }", "2:17", "number variable 'n' takes a number value; a text constant gives text"},
    {"function f(number a) { body { } }\nmain { body { f(5) } }", "2:17", "the children of a call of 'f'"},
    {"function f(number a) { body { } }\nmain { body { f(b(1)) } }", "2:17", "'b' is not a variable of 'f'"},
    // Texts and assets.
    {"main { body { console_write(\"x\" de:\"y\") } }", "1:33", "unknown language 'de'"},
    {"main { body { console_write(\"\xD0\x96\") } }", "1:29", "character U+0416 has no byte in code page 1252"},
    {"map m = map 1 1 { rock }\nmain { body { } }", "1:19", "unknown icon 'rock'"},
    {"icon i = png \"missing.png\"\nmain { body { } }", "1:10", "cannot read 'missing.png'"},
    {"sound s = wav \"missing.wav\"\nmain { body { } }", "1:11", "cannot read 'missing.wav'"},
};

TEST(SourceErrorsTest, EachErrorHasItsPosition) {
  for (const BadSource& bad : kBadSources) {
    try {
      // The last argument is the folder against which asset names are resolved, so the "missing"
      // files must not exist in the build folder.
      CompileSource(bad.source, "t.kls", KOLVO_BINARY_DIR);
      // Recorded without leaving the loop, so one accepted source does not hide the results of the
      // ones after it.
      ADD_FAILURE() << "accepted: " << bad.source;
    } catch (const BuildError& error) {
      std::string text = error.Describe();
      // rfind with start 0 can match only at the very beginning, which makes this a "starts with"
      // check. The ": " at the end keeps 1:1 from matching 1:15.
      EXPECT_EQ(text.rfind(std::string("t.kls:") + bad.position + ": ", 0), 0u) << text;
      EXPECT_NE(text.find(bad.message), std::string::npos) << text;
    }
  }
}

TEST(SourceErrorsTest, ErrorsAboutTheWholeSourceStandAtItsStart) {
  try {
    CompileSourceFile(std::string(KOLVO_BINARY_DIR) + "/no/such/source.kls");
    ADD_FAILURE() << "a missing source was read";
  } catch (const BuildError& error) {
    // The path appears as it was given, followed by the stand-alone position 1:1.
    EXPECT_EQ(error.Describe().rfind(std::string(KOLVO_BINARY_DIR) + "/no/such/source.kls:1:1: cannot read", 0), 0u)
        << error.Describe();
  }
}

}  // namespace
}  // namespace kolvo::builder
