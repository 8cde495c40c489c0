// kolvo-build: program sources to containers and executables, and the dump.
#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/builder/container_dump.h"
#include "tools/builder/element_catalogue.h"
#include "tools/builder/executable_writer.h"
#include "tools/builder/output_file.h"
#include "tools/builder/program_compiler.h"

namespace {

void Usage(std::ostream& out) {
  out << "usage: kolvo-build SOURCE.kls -c OUT.klv          write the program container\n"
         "       kolvo-build SOURCE.kls -o OUT [--runtime KOLVO]  write an executable\n"
         "       kolvo-build --dump FILE                     list a container or executable\n"
         "       kolvo-build --list [WORD]                   the elements whose name holds WORD:\n"
         "                                                   code, what it does, its forms and parameters\n"
         "       kolvo-build --elements-md                   docs/elements.md, from the element table\n"
         "Errors are reported as file:line:column: message, up to 20 in one run.\n";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kolvo::builder;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string source, container_out, executable_out, runtime, dump;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string* into) {
      if (i + 1 >= args.size()) {
        std::cerr << "kolvo-build: " << a << " needs a file name\n";
        std::exit(2);
      }
      *into = args[++i];
    };
    if (a == "-c") {
      value(&container_out);
    } else if (a == "-o") {
      value(&executable_out);
    } else if (a == "--runtime") {
      value(&runtime);
    } else if (a == "--dump") {
      value(&dump);
    } else if (a == "--list") {
      std::string pattern;
      if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) pattern = args[++i];
      if (WriteElementList(std::cout, pattern) == 0) {
        std::cerr << "kolvo-build: no element or parameter name holds '" << pattern << "'";
        if (std::optional<std::string> nearest = NearestTableName(pattern)) std::cerr << "; did you mean '" << *nearest << "'?";
        std::cerr << "\n";
        return 1;
      }
      return 0;
    } else if (a == "--elements-md") {
      WriteElementsMarkdown(std::cout);
      return 0;
    } else if (a == "-h" || a == "--help") {
      Usage(std::cout);
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      std::cerr << "kolvo-build: unknown option " << a << "\n";
      Usage(std::cerr);
      return 2;
    } else if (source.empty()) {
      source = a;
    } else {
      std::cerr << "kolvo-build: more than one source file\n";
      return 2;
    }
  }
  if (!dump.empty()) {
    if (!source.empty() || !container_out.empty() || !executable_out.empty()) {
      std::cerr << "kolvo-build: --dump takes only the file to list\n";
      return 2;
    }
    return DumpFile(dump, std::cout, std::cerr) ? 0 : 1;
  }
  if (source.empty() || (container_out.empty() && executable_out.empty())) {
    Usage(std::cerr);
    return 2;
  }

  std::vector<uint8_t> container;
  try {
    container = CompileSourceFile(source);
  } catch (const BuildError& error) {
    std::cerr << error.DescribeAll() << "\n";
    return 1;
  } catch (const std::bad_alloc&) {
    std::cerr << source << ":1:1: out of memory while building\n";
    return 1;
  } catch (const std::exception& error) {
    std::cerr << source << ":1:1: " << error.what() << "\n";
    return 1;
  }

  std::string error;
  if (!container_out.empty() && !WriteFileAtomically(container_out, container, 0644, &error)) {
    std::cerr << "kolvo-build: " << error << "\n";
    return 1;
  }
  if (!executable_out.empty()) {
    std::vector<uint8_t> executable;
    if (!BuildExecutable(runtime.empty() ? DefaultRuntimePath() : runtime, container, &executable, &error) ||
        !WriteFileAtomically(executable_out, executable, 0755, &error)) {
      std::cerr << "kolvo-build: " << error << "\n";
      return 1;
    }
  }
  return 0;
}
