#pragma once
// The start-up sequence and the facts it gathers for the rest of the system.
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/startup_state.h"
#include "host/host.h"
#include "values/program_texts.h"

namespace kolvo {



// What the launcher hands over: the program's command line (UTF-8, program
// name included) and the container bytes it found (null when it found none).
struct StartupInputs {
  std::string_view command_line;
  const uint8_t* container = nullptr;
  uint64_t container_size = 0;
};

constexpr uint32_t kTimerPeriod95 = 30;
constexpr uint32_t kTimerPeriodNt = 60;

// Font character set of a system ANSI code page.
uint32_t SystemCharsetForCodePage(uint32_t code_page);

// On systems of these code pages English texts use the system's encoding: the
// English entry takes over the code page and its character set.
void AdoptSystemCodePage(uint32_t code_page);

// The language number: the configured value when present and not 0, else the
// low 8 bits of the user's default language. Returns the table index, English
// when nothing matches.
int ChooseLanguageIndex(std::optional<uint32_t> configured, uint32_t user_default_langid);

// 30 ms on the Windows 95 family (top bit of the raw version word), else 60 ms.
uint32_t TimerPeriodFor(uint32_t raw_version);

// Runs the start-up steps in order and returns the exit code the process ends
// with; returns early with 251 or 253 on the fatal conditions.
int StartUp(Host& host, const StartupInputs& inputs);

// StartUp, then the exit routine with its code.
[[noreturn]] void RunStartup(Host& host, const StartupInputs& inputs);

}  // namespace kolvo
