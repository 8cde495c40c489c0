/*
 * Chooses one of two routes from source text to container bytes. A source that IsRecordSource
 * recognizes goes to the record compiler; other text is parsed, given its asset folder, assembled
 * into sections and written.
 */
#include "tools/builder/program_compiler.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tools/builder/bounded_file.h"
#include "tools/builder/container_format.h"
#include "tools/builder/program_assembler.h"
#include "tools/builder/record_source.h"
#include "tools/builder/source_parser.h"

namespace kolvo::builder {

std::vector<uint8_t> CompileSource(std::string_view source, const std::string& file_name,
                                   const std::string& base_dir) {
  if (IsRecordSource(source)) return CompileRecordSource(source, file_name, base_dir);
  ProgramSource program = ParseProgram(source, file_name);
  program.base_dir = base_dir;
  return WriteContainer(AssembleProgram(program));
}

std::vector<uint8_t> CompileSourceFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadRegularFile(path, kSourceSizeCap, "sources", &bytes, &error)) {
    // Line 1, column 1: a message about the source as a whole is located at its start.
    throw BuildError(path, {1, 1}, "cannot read the source: " + error);
  }
  std::string text(bytes.begin(), bytes.end());
  size_t slash = path.find_last_of('/');
  // The folder is the path up to its last slash: "src/a" gives "src", a bare "a" gives ".", and
  // "/a" keeps the one character "/" instead of becoming empty.
  std::string base_dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  return CompileSource(text, path, base_dir);
}

}  // namespace kolvo::builder
