#pragma once
// Reads a program source into a ProgramSource. Syntax errors throw BuildError
// with the position of the offending token; names are resolved later.
#include <string>
#include <string_view>

#include "tools/builder/program_model.h"

namespace kolvo::builder {

ProgramSource ParseProgram(std::string_view source, const std::string& file_name);

}  // namespace kolvo::builder
