#pragma once
// The text console: console mode, the standard streams, program starts and
// the program's return code. Texts are converted between the current code
// page and the terminal's UTF-8 where they cross.
#include <cstddef>
#include <cstdint>

#include "values/text_value.h"

namespace kolvo {

struct ConsoleState {
  bool mode = false;       // texts reach the streams only while on
  bool allocated = false;  // a console was made for this process; freed at the end
};
extern ConsoleState Console;

// What console mode needs of the main window; the window's part fills them.
struct ConsoleWindowHooks {
  void (*hide_main_window)() = nullptr;
  // Shows the main window again and gives it the focus.
  void (*show_main_window)() = nullptr;
  // The main window's title, 8-bit in the current code page.
  TextValue (*main_window_title)() = nullptr;
};
extern ConsoleWindowHooks ConsoleWindow;

// Switches console mode on (hiding the main window, making sure the three
// standard streams exist, setting the title) or off (showing the window).
void ToggleConsoleMode();

// Both do nothing while console mode is off; no line end is added.
void WriteConsoleOutput(const TextValue& text);
void WriteConsoleError(const TextValue& text);

// One read of at most 8191 bytes, without the CR and LF characters that end
// it; empty while console mode is off.
TextValue ReadConsoleInput();
constexpr size_t kConsoleReadLimit = 8191;

// RunCommand, then the console title (when console mode is on).
int32_t StartProgram(const TextValue& command, bool wait);

// x + 0.5 truncated toward zero, clamped to 0 .. 4294967295 (not a number: 0).
uint32_t ReturnCodeFromNumber(double x);
void SetReturnCode(double x);
uint32_t ReturnCode();

// The end of the run: releases a console that this process made.
void FreeConsoleAtEnd();

// Console mode off, nothing allocated (tests).
void ResetConsole();

// The element routines (console mode 576, writes 577 and 579, the read 578,
// program starts 582 and 583, the return code 245).
void ConsoleModeRoutine();
uint8_t ConsoleModeIsOn();
void ConsoleWriteRoutine();
void ConsoleErrorRoutine();
void ConsoleReadRoutine(TextValue& result);
void RunProgramRoutine();
void RunProgramWaitRoutine();
double RunProgramWaitNumber();
void SetReturnCodeRoutine();
double ReturnCodeNumber();

}  // namespace kolvo
