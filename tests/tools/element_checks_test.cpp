// Every element is checked against the function code table in the context it
// stands in: what the runtime would drop or ignore is an error at its place,
// with the form the element expects and the nearest name for a misspelt one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/func_codes.h"
#include "tests/tools/builder_runs.h"
#include "tools/builder/program_assembler.h"
#include "tools/builder/program_compiler.h"
#include "tools/builder/source_parser.h"

namespace kolvo::builder {
namespace {

using test::Errors;

std::string Body(const std::string& commands) {
  return "number n\ntext t\nsprite hero\nlist row size 3 { number cell }\n"
         "function f(number a) -> number r { body { r(a) } }\n"
         "main {\n  body {\n    " + commands + "\n  }\n}\n";
}

struct Mistake {
  const char* commands;  // the body, on line 8 of Body()
  const char* position;  // "line:column" of the first error
  const char* message;   // part of its message
};

const Mistake kMistakes[] = {
    // An operand that cannot compile in the context the element needs.
    {"console_write(5)", "8:19", "the operand of 'console_write' takes a text value; the number 5 gives number"},
    {"console_write(5)", "8:19", "the form is console_write(text)"},
    {"n(text_length(42))", "8:19", "the operand of 'text_length' takes a text value; the number 42"},
    {"n(+(\"a\", 1))", "8:9", "an operand of '+' takes a number value; a text constant gives text"},
    {"if { if_cond(and(true, 1)) }", "8:28", "an operand of 'and' takes a logic value"},
    {"n(f(a(\"x\")))", "8:11", "the argument number variable 'a' of function 'f' takes a number value"},
    // A missing operand.
    {"console_write", "8:5", "'console_write' needs an operand; the form is console_write(text)"},
    {"n(sqrt)", "8:7", "'sqrt' needs an operand"},
    {"n(+)", "8:7", "'+' needs at least one operand"},
    {"n", "8:5", "assigning number variable 'n' needs a value"},
    {"row.index", "8:5", "assigning row.index needs a value"},
    {"n(f(a))", "8:9", "the argument number variable 'a' of function 'f' needs its value"},
    {"line(line_x1)", "8:10", "'line_x1' of 'line' needs a value: line_x1(number = 0)"},
    // Too many operands.
    {"n(sqrt(1, 2))", "8:15", "too many operands: 'sqrt' takes one; the form is sqrt(number)"},
    {"line(line_x1(1, 2))", "8:21", "too many operands: 'line_x1' takes one value"},
    {"line(1, 2)", "8:10", "too many operands: 'line' takes none, only named parameters; the form is line(graph_color"},
    {"wait(1, 2)", "8:13", "too many operands: 'wait' takes at most one"},
    {"n(1, 2)", "8:10", "too many operands: assigning number variable 'n' takes one value"},
    {"n(pi(1))", "8:10", "too many operands: 'pi' takes none"},
    {"n(mouse_x(3))", "8:15", "too many operands: 'mouse_x' takes none"},
    {"console_write(t(\"x\"))", "8:21", "too many operands: reading text variable 't' takes no operand"},
    {"n(row.size(2))", "8:16", "row.size takes no operand"},
    // Named parameters the element does not have, or of the wrong type.
    {"line(circle_x(1))", "8:10", "'circle_x' is not a parameter of 'line'"},
    {"line(line_x3(1))", "8:10", "unknown name 'line_x3'; did you mean 'line_x1'? (a parameter of 'line')"},
    {"if { if_cond(1) }", "8:18", "'if_cond' of 'if' takes a logic value; the number 1 gives number"},
    {"if { if_cond(true) then { 5 } }", "8:31", "'then' of 'if' holds commands"},
    {"line(line_x1(\"3\"))", "8:18", "'line_x1' of 'line' takes a number value; a text constant gives text"},
    {"line(line_x1(1), line_x1(2))", "8:22", "a second 'line_x1' of 'line'; only the first counts"},
    {"then { }", "8:5", "(it is a named parameter of 'if')"},
    // Unknown names, with the nearest one.
    {"consol_write(\"x\")", "8:5", "unknown name 'consol_write'; did you mean 'console_write'? (console_write(text))"},
    {"n(sqr(2))", "8:7", "did you mean 'sqrt'?"},
    {"hero.z(1)", "8:10", "expected size, index or step of a list"},
    // Groups are looked through in blocks and operand lists only.
    {"n(sqrt(group { 4 }))", "8:12", "a group stands among commands or operands of a list"},
    {"n(+(1, group { \"a\" }))", "8:20", "an operand of '+' takes a number value"},
    // Case branches hold commands.
    {"case { case_selector(n) case_branch { case_value(1) 7 } }", "8:57", "a branch of 'case' holds commands"},
};

TEST(ElementChecksTest, EachMistakeIsAnErrorAtItsPlace) {
  for (const Mistake& mistake : kMistakes) {
    std::string report = Errors(Body(mistake.commands));
    std::string first = report.substr(0, report.find('\n'));
    EXPECT_EQ(first.rfind(std::string("t.kls:") + mistake.position + ": ", 0), 0u)
        << mistake.commands << "\n" << report;
    EXPECT_NE(first.find(mistake.message), std::string::npos) << mistake.commands << "\n" << report;
  }
}

TEST(ElementChecksTest, OperandsOfAMisplacedElementAreCheckedToo) {
  std::string report = Errors(Body("console_write(text_length(42))"));
  EXPECT_NE(report.find("t.kls:8:19: the operand of 'console_write' takes a text value; 'text_length' gives number"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("t.kls:8:31: the operand of 'text_length' takes a text value; the number 42 gives number"),
            std::string::npos)
      << report;
}

TEST(ElementChecksTest, CorrectFormsBuild) {
  const char* kGood[] = {
      "console_write(number_to_text(n))",
      "n(random) n(random(6)) wait wait(0.5)",
      "line(line_x1(1), line_y1(2)) line { graph_color(#FF0000) line_x2(3) }",
      "if { if_cond(key_test(vk_esc)) then { loop_exit } else { } }",
      "n(+(1, group { 2 3 }, ~\"off\"))",
      "mouse_x(3) n(mouse_x) hero.x(2) n(hero.x) row.index(1) n(row.index) n(row.size)",
      "t(text_mid(text_source(\"abc\"), text_mid_start(1)))",
      "n(f(a(2))) f(a(1)) f",
      "case { case_selector(n) case_branch { case_value(1) case_value(2) n(0) } case_default { n(1) } }",
      "~console_write(5)",
  };
  for (const char* commands : kGood) EXPECT_EQ(Errors(Body(commands)), "") << commands;
}

TEST(ElementChecksTest, OperatorNamesAreAliasesOfTheirElements) {
  struct Alias {
    const char* name;
    int code;
    bool logical;
  } kAliases[] = {
      {"-", 40, false}, {"%", 89, false}, {"=", 29, true},  {"<>", 30, true}, {"!=", 30, true},
      {">=", 31, true}, {"<=", 32, true}, {">", 33, true},  {"<", 34, true},  {"+", 39, false},
  };
  for (const Alias& alias : kAliases) {
    std::string expression = std::string(alias.name) + "(5, 3)";
    std::string command = alias.logical ? "if { if_cond(" + expression + ") }" : "n(" + expression + ")";
    ProgramSource program = ParseProgram(Body(command), "t.kls");
    program.base_dir = ".";
    ContainerSections c = AssembleProgram(program);
    bool found = false;
    for (const ProgramItem& item : c.program) found = found || item.func_code == alias.code;
    EXPECT_TRUE(found) << alias.name;
    // The import names the table's name, never the alias.
    if (FindFuncCodeByName(alias.name)) continue;
    for (const std::string& name : c.imports) EXPECT_NE(name, alias.name);
  }
}

TEST(ElementChecksTest, UpToTwentyErrorsInOneRunInSourceOrder) {
  std::string commands;
  for (int i = 0; i < 3; ++i) commands += "console_write(" + std::to_string(i) + ")\n    ";
  std::string report = Errors(Body(commands + "sqrt(1, 2)"));
  EXPECT_EQ(report,
            "t.kls:8:19: the operand of 'console_write' takes a text value; the number 0 gives number; the form is "
            "console_write(text)\n"
            "t.kls:9:19: the operand of 'console_write' takes a text value; the number 1 gives number; the form is "
            "console_write(text)\n"
            "t.kls:10:19: the operand of 'console_write' takes a text value; the number 2 gives number; the form "
            "is console_write(text)\n"
            "t.kls:11:5: the function body holds commands; 'sqrt' gives number\n"
            "t.kls:11:13: too many operands: 'sqrt' takes one; the form is sqrt(number)");

  std::string many;
  for (int i = 0; i < 30; ++i) many += "frob" + std::to_string(i) + "\n";
  report = Errors(Body(many));
  size_t lines = 0;
  for (char c : report) lines += c == '\n';
  EXPECT_EQ(lines, 20u) << report;  // twenty errors, then the line that says it stopped
  EXPECT_NE(report.find("t.kls: stopped after 20 errors"), std::string::npos);

  // Syntax errors of several functions are found in one run too.
  report = Errors("function a { body { console_write(,) } }\nfunction b { body { n(1 2) } }\nnumber n\n"
                  "main { body { n(\"x\") } }\n");
  EXPECT_EQ(report,
            "t.kls:1:35: expected an element, found ','\n"
            "t.kls:2:25: expected ')', found '2'") << report;
}

TEST(ElementChecksTest, AnUnclosedBracketIsReportedWhereItOpens) {
  struct Case {
    const char* source;
    const char* error;
  } kCases[] = {
      {"main {\n  body {\n    if {\n      then { console_write(\"x\")\n    }\n  }\n}\n",
       "t.kls:4:12: '{' is never closed"},
      {"main {\n  body {\n    console_write(\"x\"\n  }\n}\n", "t.kls:3:18: '(' is not closed (found '}' at line 4)"},
      {"main { body { } }\n}\n", "t.kls:2:1: '}' closes nothing"},
      {"main { body { console_write(\"x\")", "t.kls:1:13: '{' is never closed"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Errors(c.source), c.error) << c.source;
}

}  // namespace
}  // namespace kolvo::builder
