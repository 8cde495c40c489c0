#pragma once
// Turns a parsed program into the container's sections: resolves names,
// imports the assets, lays out the three trees and the data records.
#include "tools/builder/container_format.h"
#include "tools/builder/program_model.h"

namespace kolvo::builder {

// Throws BuildError for unknown names, wrong parameter types, missing or bad
// assets and texts that do not fit their code page.
ContainerSections AssembleProgram(const ProgramSource& program);

}  // namespace kolvo::builder
