// The routines the compiler chooses for common shapes against the general
// ones: generated programs (random expression and statement trees over
// globals, locals, parameters and calls, with loops, loop and function exits
// and runs that the quit message ends) are built once and run twice, with
// and without the chosen routines; output and exit code must be the same.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A small generator of our own, so that the programs are the same everywhere.
class Random {
 public:
  // The multiplication spreads the small consecutive seeds of the test over all 64 bits; unsigned
  // overflow simply wraps.
  explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    // The low bits of such a generator repeat after short periods, so only the top 31 are handed
    // out.
    return static_cast<uint32_t>(state_ >> 33);
  }
  // Requires n > 0, because the remainder by zero is undefined; Pick therefore needs a non-empty
  // list.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }
  template <class T>
  const T& Pick(const std::vector<T>& from) { return from[Below(static_cast<int>(from.size()))]; }

 private:
  uint64_t state_;
};

// What generated code may mention at one point of the program. The names have to match the
// variables that Program declares in its text, or the generated source does not build.
struct Scope {
  std::vector<std::string> readable;  // number variables to read
  // A random assignment to a counter could keep its loop from ever ending.
  std::vector<std::string> writable;  // and to assign (loop counters excluded)
  // The number of entries also caps how deep while loops nest: two names allow two levels.
  std::vector<std::string> counters;  // one per loop nesting level
  bool in_function = false;           // function_exit allowed
  // False while the body of f is written, so f cannot call itself without a stopping condition.
  bool may_call = false;              // f and rec may be called
};

// Writes source text by recursive random choice. Each nested expression or block gets a smaller
// depth, and at depth 0 only simple forms remain, which ends the recursion.
class ProgramWriter {
 public:
  explicit ProgramWriter(uint64_t seed) : random_(seed) {}

  std::string Number(const Scope& scope, int depth) {
    // At depth 0 only a constant or a variable can be picked. Otherwise 2 to 8 give an operator,
    // and so does 9 where calls are not allowed.
    const int pick = random_.Below(depth <= 0 ? 2 : 10);
    if (pick == 0) return Constant();
    if (pick == 1) return random_.Pick(scope.readable);
    if (pick == 9 && scope.may_call) {
      // Arguments from 0 to 11 keep these recursions short; the deep one is written once, at the
      // end of Program.
      if (random_.Chance(30)) return "rec(n(" + std::to_string(random_.Below(12)) + "))";
      return "f(a(" + Number(scope, depth - 1) + "), b(" + Number(scope, depth - 1) + "))";
    }
    static const std::vector<std::string> kOperators = {"+", "subtract", "*", "/"};
    return random_.Pick(kOperators) + "(" + Operands(scope, depth, &ProgramWriter::Number) + ")";
  }

  std::string Logic(const Scope& scope, int depth) {
    // Comparisons stay possible at depth 0, as their operands then become plain constants or
    // variables; only and/or need depth left.
    const int pick = random_.Below(depth <= 0 ? 8 : 10);
    if (pick == 0) return random_.Chance(50) ? "true" : "false";
    if (pick == 9) {
      return std::string(random_.Chance(50) ? "and" : "or") + "(" + Logic(scope, depth - 1) + ", " +
             Logic(scope, depth - 1) + ")";
    }
    static const std::vector<std::string> kComparisons = {
        "equal", "not_equal", "greater_equal", "less_equal", "greater", "<"};
    return random_.Pick(kComparisons) + "(" + Operands(scope, depth, &ProgramWriter::Number) + ")";
  }

  std::string Statements(Scope& scope, int depth, int count, int loop_level) {
    std::string out;
    for (int k = 0; k < count; ++k) out += Statement(scope, depth, loop_level) + "\n";
    return out;
  }

  std::string Statement(Scope& scope, int depth, int loop_level) {
    // With no depth left only assignments and writes (0 to 2) are drawn, so blocks stop nesting.
    const int pick = random_.Below(depth <= 0 ? 3 : 9);
    switch (pick) {
      case 0:
      case 1:
        return random_.Pick(scope.writable) + "(" + Number(scope, 3) + ")";
      case 2:
        return "console_write(text_concat(number_to_text(" + Number(scope, 3) + "), new_line))";
      case 3:
        return "if { if_cond(" + Logic(scope, 2) + ") then {\n" +
               Statements(scope, depth - 1, 2, loop_level) + "} else {\n" +
               Statements(scope, depth - 1, 1, loop_level) + "} }";
      case 4:
      case 5: {
        // Every counter is in use by an enclosing while, and sharing one would disturb that loop,
        // so a simple statement is written instead.
        if (loop_level >= static_cast<int>(scope.counters.size())) return Statement(scope, 0, loop_level);
        const std::string& counter = scope.counters[loop_level];
        // The counter starts at 0 and goes up before the generated statements, which never assign
        // it, so a limit of 5 gives at most five passes and a limit of 0 gives none.
        return counter + "(0)\nwhile { while_cond(<(" + counter + ", " +
               std::to_string(random_.Below(7)) + ")) while_body {\n" + counter + "(+(" + counter +
               ", 1))\n" + Statements(scope, depth - 1, 3, loop_level + 1) + "} }";
      }
      case 6:
        // Counts run from -3 to 5, so zero and negative repeats are compared too. The loop level
        // stays the same because repeat uses no counter.
        return "repeat { repeat_num(" + std::to_string(random_.Below(9) - 3) + ") while_body {\n" +
               Statements(scope, depth - 1, 2, loop_level) + "} }";
      case 7:
        // Written only inside a while; elsewhere the next line draws a new statement at the same
        // depth.
        if (loop_level > 0) return "if { if_cond(" + Logic(scope, 1) + ") then { loop_exit } }";
        return Statement(scope, depth, loop_level);
      default:
        if (scope.in_function) return "if { if_cond(" + Logic(scope, 1) + ") then { function_exit } }";
        return "console_write(text_concat(number_to_text(" + Number(scope, 2) + "), new_line))";
    }
  }

  // Programs whose main function ends in a loop that only the quit message
  // (the run's last tick) stops.
  std::string Program(bool endless) {
    // f reads its parameters but does not assign them, and it writes the globals g0 and g2, so
    // calls in main have side effects that both runs must order alike.
    Scope f_scope{{"a", "b", "r", "t", "g0", "g1"}, {"r", "t", "g0", "g2"}, {"k0", "k1"}, true, false};
    Scope main_scope{{"l0", "l1", "l2", "g0", "g1", "g2"}, {"l0", "l1", "l2", "g0", "g1", "g2"},
                     {"k0", "k1"}, false, true};
    std::string text = "program { caption \"generated\" }\n";
    text += "number g0 = " + Constant() + "\nnumber g1 = " + Constant() + "\nnumber g2 = " +
            Constant() + "\n";
    text += "function f(number a, number b) -> number r {\n  number t = " + Constant() +
            "\n  number k0\n  number k1\n  body {\n" + Statements(f_scope, 2, 4, 0) + "r(" +
            Number(f_scope, 2) + ")\n" + Statements(f_scope, 1, 1, 0) + "  }\n}\n";
    // Adds n, n - 1 and so on down to 1 to g1: rec(n(3)) gives 3 + 2 + 1 + g1.
    text += "function rec(number n) -> number s {\n  body {\n"
            "if { if_cond(<(n, 1)) then { s(g1) } else { s(+(n, rec(n(subtract(n, 1))))) } }\n"
            "  }\n}\n";
    text += "main {\n  number l0 = " + Constant() + "\n  number l1\n  number l2 = " + Constant() +
            "\n  number k0\n  number k1\n  body {\nconsole_mode\n" + Statements(main_scope, 3, 6, 0);
    if (endless) {
      // Loop level 0 keeps loop_exit from being written directly in this body, so nothing
      // generated leaves the loop.
      text += "while { while_cond(true) while_body {\n" + Statements(main_scope, 1, 2, 0) +
              "console_write(text_concat(number_to_text(l0), new_line))\n} }\n";
    }
    // Counting down from 250 needs more nested calls than the 200 that function_calls_test.cpp
    // expects to run, so the call limit is compared as well. Endless programs do not get here.
    text += "console_write(text_concat(number_to_text(rec(n(250))), new_line))\n";
    text += "  }\n}\n";
    return text;
  }

 private:
  std::string Constant() {
    // Zero is included, so divisions can meet a zero divisor.
    static const std::vector<std::string> kConstants = {"0", "1", "2", "3", "-1", "0.5",
                                                        "2.5", "7", "10", "1000", "-0.25"};
    return random_.Pick(kConstants);
  }

  using Maker = std::string (ProgramWriter::*)(const Scope&, int);
  // Mostly two operands (the shapes the compiler fuses), sometimes one or three.
  std::string Operands(const Scope& scope, int depth, Maker make) {
    // Gives two operands in 80 percent of cases and one or three in 10 percent each.
    const int count = random_.Chance(80) ? 2 : (random_.Chance(50) ? 1 : 3);
    std::string out;
    for (int k = 0; k < count; ++k) {
      if (k > 0) out += ", ";
      // Depth is spent here for operators, so Number called with depth 3 nests at most three of
      // them before a leaf.
      out += (this->*make)(scope, depth - 1);
    }
    return out;
  }

  Random random_;
};

struct RunResult {
  std::string output;
  int exit_code = -1;
};

// Collects the standard output of a shell command. If the pipe cannot be opened, the exit code
// stays -1 and the output empty.
RunResult RunCommand(const std::string& command) {
  RunResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  // Reading to the end comes first: closing the pipe early could kill a command that is still
  // writing. pclose then waits for it and yields its wait status.
  const int status = pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(FusedDifferentialTest, GeneratedProgramsRunAlikeWithAndWithoutChosenRoutines) {
  const std::filesystem::path work = std::filesystem::path(KOLVO_BINARY_DIR) / "fused_differential";
  std::filesystem::create_directories(work);
  const std::string builder = std::string(KOLVO_BINARY_DIR) + "/kolvo-build";
  const std::string runtime = std::string(KOLVO_BINARY_DIR) + "/kolvo";
  int compared_lines = 0;
  for (uint64_t seed = 1; seed <= 80; ++seed) {
    // Seeds 5, 10 and so on up to 80 make 16 of the 80 programs endless.
    const bool endless = seed % 5 == 0;
    const std::string source = ProgramWriter(seed).Program(endless);
    const std::filesystem::path kls = work / ("p" + std::to_string(seed) + ".kls");
    const std::filesystem::path klv = work / ("p" + std::to_string(seed) + ".klv");
    std::ofstream(kls) << source;
    SCOPED_TRACE("seed " + std::to_string(seed) + "\n" + source);
    // Error output is merged in so that the assertion below can show the compiler's messages.
    const RunResult built = RunCommand(builder + " '" + kls.string() + "' -c '" + klv.string() + "' 2>&1");
    ASSERT_EQ(built.exit_code, 0) << built.output;
    // Calls and loop passes count towards the quit message alike: the
    // endless programs end on the third tick, the others get time to finish.
    const std::string ticks = endless ? "3" : "5000";
    const std::string run = runtime + " --headless --ticks " + ticks + " '" + klv.string() + "'";
    // Removing the variable matters: if it were inherited from the caller's environment, both runs
    // would use plain code and the comparison would prove nothing.
    const RunResult fused = RunCommand("env -u KOLVO_PLAIN_CODE " + run);
    const RunResult plain = RunCommand("env KOLVO_PLAIN_CODE=1 " + run);
    EXPECT_EQ(fused.exit_code, plain.exit_code);
    EXPECT_EQ(fused.output, plain.output);
    // The programs must say something for the comparison to mean anything.
    if (!endless) {
      EXPECT_FALSE(plain.output.empty());
    }
    for (char c : plain.output) compared_lines += c == '\n';
  }
  // Over 80 programs this asks for more than five lines each on average, which catches a generator
  // whose programs hardly print.
  EXPECT_GT(compared_lines, 400);
}

}  // namespace
