#pragma once
// What the launcher checks before a program starts, so that a run that cannot
// work ends with a message: output files that could not be written, and why a
// file given as the program is not one.
#include <cstdint>
#include <string>

#include "host/host.h"

namespace kolvo {

// Empty when every output option (--screenshot, --frames, --audio-out) names
// a place that can be written; else one line naming the option and the reason.
// Creates the --frames folder, as the run would.
std::string CheckOutputPaths(const RunOptions& options);

// One line for each option that the chosen host does not use (--input,
// --print-to and --print-page outside a headless run, --window-shot inside
// one), which would otherwise be ignored without a word; empty when none is.
std::string UnusedOptionNotes(const RunOptions& options);

// Why `path` cannot run, in one line ("no such file", "a .kls source: build it
// first with ..."), or empty when it holds a sound container. `data`/`size`
// are the mapped file (null when it could not be mapped); `offset`/`length`
// the container found in it (length 0: none found).
std::string DiagnoseProgramFile(const std::string& path, bool mapped, const uint8_t* data, uint64_t size,
                                uint64_t offset, uint64_t length);

}  // namespace kolvo
