/*
 * Switches the program between its main window and the text streams, and passes texts, program
 * starts and the return code on. Console.mode gates the reads, the writes and the title, which do
 * nothing while it is off; program starts and the return code work in either state. The element
 * routines at the end evaluate their operands and hand them to the functions above them.
 * Console.allocated lasts from the switch that made a console to FreeConsoleAtEnd.
 */
#include "system/console.h"

#include <cmath>
#include <string>

#include "base/code.h"
#include "base/language.h"
#include "system/process_launch.h"
#include "base/startup_state.h"
#include "host/code_page.h"
#include "host/host.h"

namespace kolvo {

ConsoleState Console;
ConsoleWindowHooks ConsoleWindow;

namespace {

std::string ToTerminal(const TextValue& text) {
  return CodePageToUtf8(std::string_view(text.CStr(), static_cast<size_t>(text.Length())),
                        Language.code_page);
}

void UpdateConsoleTitle() {
  if (!Console.mode || ConsoleWindow.main_window_title == nullptr) return;
  CurrentHost().SetConsoleTitle(ToTerminal(ConsoleWindow.main_window_title()));
}

}  // namespace

void ToggleConsoleMode() {
  // Switching off leaves a console made earlier in place and Console.allocated set, so that
  // FreeConsoleAtEnd can still release it.
  if (Console.mode) {
    Console.mode = false;
    if (ConsoleWindow.show_main_window != nullptr) ConsoleWindow.show_main_window();
    return;
  }
  // Must be set before UpdateConsoleTitle below, which returns at once while the mode is off.
  Console.mode = true;
  if (ConsoleWindow.hide_main_window != nullptr) ConsoleWindow.hide_main_window();
  Host& host = CurrentHost();
  // Without all three streams the process gets a console of its own; when
  // that fails the writes fail quietly.
  if (!host.HasStandardStreams() && host.AllocConsole()) Console.allocated = true;
  UpdateConsoleTitle();
}

void WriteConsoleOutput(const TextValue& text) {
  if (!Console.mode || text.IsEmpty()) return;
  CurrentHost().WriteStandardOutput(ToTerminal(text));
}

void WriteConsoleError(const TextValue& text) {
  if (!Console.mode || text.IsEmpty()) return;
  CurrentHost().WriteStandardError(ToTerminal(text));
}

TextValue ReadConsoleInput() {
  if (!Console.mode) return TextValue();
  std::string bytes = Utf8ToCodePage(CurrentHost().ReadStandardInput(kConsoleReadLimit),
                                     Language.code_page);
  while (!bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n')) bytes.pop_back();
  // A line with nothing but its line end becomes empty here, so a caller cannot tell it from a
  // read made while console mode is off.
  if (bytes.empty()) return TextValue();
  return TextValue::FromBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
}

int32_t StartProgram(const TextValue& command, bool wait) {
  const int32_t result =
      RunCommand(std::string_view(command.CStr(), static_cast<size_t>(command.Length())), wait);
  // A started program that shares the console can change its title, so the program's own is set
  // again.
  UpdateConsoleTitle();
  return result;
}

uint32_t ReturnCodeFromNumber(double x) {
  // 2.5 gives 3, and -0.4 gives 0. The test below is written as a negation because every
  // comparison with a NaN is false, which sends a NaN to 0 as well. Both limits must be tested
  // before the cast, since converting a double outside the range of uint32_t is undefined.
  const double rounded = std::trunc(x + 0.5);
  if (!(rounded > 0)) return 0;  // negative, zero, or not a number
  if (rounded >= 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(rounded);
}

// The start-up state keeps the code as the 32 bits the process ends with.
void SetReturnCode(double x) {
  Startup.return_code = static_cast<int32_t>(ReturnCodeFromNumber(x));
}

// Undoes the signed storage: 4294967295 is kept as -1 and comes back as 4294967295.
uint32_t ReturnCode() { return static_cast<uint32_t>(Startup.return_code); }

void FreeConsoleAtEnd() {
  // Clearing the flag afterwards makes a second call do nothing.
  if (!Console.allocated) return;
  CurrentHost().FreeConsole();
  Console.allocated = false;
}

// Only the two flags are reset: no console is released, and the hooks in ConsoleWindow stay as
// they are.
void ResetConsole() { Console = ConsoleState(); }

// ---- element routines ----

void ConsoleModeRoutine() { ToggleConsoleMode(); }

uint8_t ConsoleModeIsOn() { return Console.mode ? 1 : 0; }

void ConsoleWriteRoutine() {
  TextValue text;
  EvaluateText(text);
  WriteConsoleOutput(text);
}

void ConsoleErrorRoutine() {
  TextValue text;
  EvaluateText(text);
  WriteConsoleError(text);
}

void ConsoleReadRoutine(TextValue& result) { result = ReadConsoleInput(); }

void RunProgramRoutine() {
  TextValue command;
  EvaluateText(command);
  StartProgram(command, false);
}

void RunProgramWaitRoutine() {
  TextValue command;
  EvaluateText(command);
  StartProgram(command, true);
}

double RunProgramWaitNumber() {
  TextValue command;
  EvaluateText(command);
  return StartProgram(command, true);
}

void SetReturnCodeRoutine() { SetReturnCode(EvaluateNumber()); }

double ReturnCodeNumber() { return ReturnCode(); }

}  // namespace kolvo
