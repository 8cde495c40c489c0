// kolvo-build: program sources to containers and executables, the dump, and
// containers back to sources.
#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "kolvo_version.h"
#include "tools/builder/container_dump.h"
#include "tools/builder/element_catalogue.h"
#include "tools/builder/executable_writer.h"
#include "tools/builder/output_file.h"
#include "tools/builder/program_compiler.h"
#include "tools/builder/source_writer.h"
#include "tools/builder/web_page.h"
#include "tools/builder/bounded_file.h"

namespace {

// Kept apart from status 1, which main returns when the request was understood but failed.
constexpr int kExitUsage = 2;

// The text is kept by hand: an option added to the parsing loop in main needs its line here too.
void Usage(std::ostream& out) {
  out << "usage: kolvo-build SOURCE.kls -c OUT.klv               write the program container\n"
         "       kolvo-build SOURCE.kls -o OUT [--runtime KOLVO]  write an executable\n"
         "       kolvo-build --web PROGRAM -o PAGE.html           one web page that runs it\n"
         "       kolvo-build --dump FILE                          list a container or executable\n"
         "       kolvo-build --source PROGRAM -d DIR              write a program back as source\n"
         "       kolvo-build --list [WORD]                        the elements whose name holds WORD\n"
         "       kolvo-build --elements-md                        docs/elements.md, from the element table\n"
         "\n"
         "  -c FILE            the container (.klv), which kolvo runs\n"
         "  -o FILE            an executable: a copy of the runtime with the container inside\n"
         "  --runtime KOLVO    the runtime to copy for -o (default: kolvo beside kolvo-build)\n"
         "  --web              -o writes one self-contained HTML page with the browser\n"
         "                     runtime and the program; PROGRAM is a source, a container\n"
         "                     or an executable\n"
         "  --web-runtime FILE the browser runtime page (default: KOLVO_WEB_RUNTIME, or\n"
         "                     kolvo-web.html beside kolvo-build, in ../build-web/ or in\n"
         "                     ../share/kolvo/; scripts/web_build.sh makes it)\n"
         "  --dump FILE        header, directory, trees and data of a container, a Kolvo\n"
         "                     executable or a Windows executable with a .klvprg section\n"
         "  --source PROGRAM   write DIR/NAME.kls in record form and its assets in\n"
         "                     DIR/NAME-assets/ (pictures PNG, sounds WAV, music MIDI);\n"
         "                     building NAME.kls gives the same container back\n"
         "  -d DIR             the folder for --source (created when missing; default .)\n"
         "  --list [WORD]      the elements whose name holds WORD: code, what it does,\n"
         "                     its forms and parameters (all without WORD)\n"
         "  --elements-md      the element table as Markdown (docs/elements.md)\n"
         "  -h, --help         this text\n"
         "  --version          the version\n"
         "\n"
         "Errors in a source are reported as FILE:LINE:COLUMN: message, up to 20 in one\n"
         "run; exit status 1 and no output file. A usage error has exit status 2. The\n"
         "source format is described in docs/source-format.md and kolvo-build(1). Assets:\n"
         "png FILE for images, wav FILE (any WAVE coding) or audio FILE (AIFF, FLAC, Ogg,\n"
         "MP3, ...) for sounds, midi FILE for music.\n";
}

// Ends the process, so callers need no return after it. std::exit does not destroy main's locals,
// which is harmless because each call comes before anything is compiled or written.
[[noreturn]] void UsageError(const std::string& message) {
  std::cerr << "kolvo-build: " << message << " (kolvo-build --help lists the options)\n";
  std::exit(kExitUsage);
}

// kolvo-build --web: the program (compiled when it is a source) inside a
// copy of the browser runtime's page.
int WriteWebPage(const std::string& program, const std::string& page_out, std::string runtime) {
  using namespace kolvo::builder;
  // An explicit --web-runtime wins and the search runs only without one. This is settled before
  // the program is compiled, so a missing runtime is reported without that work.
  if (runtime.empty()) runtime = FindWebRuntime();
  if (runtime.empty()) {
    std::cerr << "kolvo-build: no browser runtime (kolvo-web.html) was found; build it with "
                 "scripts/web_build.sh, or name it with --web-runtime FILE or KOLVO_WEB_RUNTIME\n";
    return 1;
  }
  std::vector<uint8_t> container;
  std::string error;
  // The ending alone decides, and case matters: "a.kls" is compiled, "a.KLS" is opened as a
  // container or executable. The size test comes first because size() - 4 would wrap for a shorter
  // name and compare would throw.
  const bool is_source = program.size() >= 4 && program.compare(program.size() - 4, 4, ".kls") == 0;
  if (is_source) {
    // Handlers are tried in order, so BuildError stands first to have its DescribeAll text
    // printed. Other exceptions carry no position, and 1:1 keeps their message in the
    // FILE:LINE:COLUMN form.
    try {
      container = CompileSourceFile(program);
    } catch (const BuildError& e) {
      std::cerr << e.DescribeAll() << "\n";
      return 1;
    } catch (const std::exception& e) {
      std::cerr << program << ":1:1: " << e.what() << "\n";
      return 1;
    }
  } else if (!ContainerOfProgramFile(program, &container, &error)) {
    std::cerr << "kolvo-build: " << error << "\n";
    return 1;
  }
  // Read as bytes under the same size cap as the native runtime, then copied into a string, since
  // the page is assembled as text.
  std::vector<uint8_t> runtime_bytes;
  if (!ReadRegularFile(runtime, kRuntimeSizeCap, "runtimes", &runtime_bytes, &error)) {
    std::cerr << "kolvo-build: cannot read the browser runtime '" << runtime << "': " << error << "\n";
    return 1;
  }
  std::string page;
  if (!MakeWebPage(std::string(runtime_bytes.begin(), runtime_bytes.end()), container, &page, &error)) {
    std::cerr << "kolvo-build: '" << runtime << "': " << error << "\n";
    return 1;
  }
  // Writing comes last, so a failure in any step above leaves page_out untouched.
  if (!WriteFileAtomically(page_out, std::vector<uint8_t>(page.begin(), page.end()), 0644, &error)) {
    std::cerr << "kolvo-build: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kolvo::builder;
  // Skips argv[0], the program's own name, so an index into args is one less than the index into
  // argv.
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string source, container_out, executable_out, runtime, dump, program, directory;
  bool have_directory = false;
  bool web = false;
  std::string web_runtime;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as it stands, even one that starts with a dash, and moves i on so
    // that the loop does not read it again as an option. When an option is repeated, the last
    // value stays.
    auto value = [&](std::string* into) {
      if (i + 1 >= args.size()) UsageError(a + " needs a file name");
      *into = args[++i];
    };
    if (a == "-c") {
      value(&container_out);
    } else if (a == "-o") {
      value(&executable_out);
    } else if (a == "--runtime") {
      value(&runtime);
    } else if (a == "--web") {
      web = true;
    } else if (a == "--web-runtime") {
      value(&web_runtime);
    } else if (a == "--dump") {
      value(&dump);
    } else if (a == "--source") {
      value(&program);
    } else if (a == "-d") {
      value(&directory);
      // Recorded apart from the string, so that a -d given without --source is refused below, even
      // when its value is empty.
      have_directory = true;
    } else if (a == "--list") {
      std::string pattern;
      // WORD is optional, so the next argument is taken unless it starts with "--". A single dash
      // is let through because "-" is itself an operator alias: `--list -` looks for the entry of
      // that alias. With no WORD the pattern stays empty and matches every entry.
      if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) pattern = args[++i];
      if (WriteElementList(std::cout, pattern) == 0) {
        std::cerr << "kolvo-build: no element or parameter name holds '" << pattern << "'";
        if (std::optional<std::string> nearest = NearestTableName(pattern)) std::cerr << "; did you mean '" << *nearest << "'?";
        std::cerr << "\n";
        return 1;
      }
      // Like --elements-md, --help and --version, this acts as soon as it is met: arguments after
      // it are not looked at, and files named before it are not used.
      return 0;
    } else if (a == "--elements-md") {
      WriteElementsMarkdown(std::cout);
      return 0;
    } else if (a == "-h" || a == "--help") {
      Usage(std::cout);
      return 0;
    } else if (a == "--version") {
      std::cout << "kolvo-build " << KOLVO_VERSION << "\n";
      // Has to follow all the known options, as it catches whatever else starts with a dash.
      // Testing for empty first keeps a[0] from being read in an empty argument.
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      UsageError("unknown option '" + a + "'");
    } else if (source.empty()) {
      source = a;
    } else {
      UsageError("more than one source file");
    }
  }
  // From here the modes are tried in a fixed order: --source, --dump, --web, then a plain build.
  // Each one returns, so the code below it can assume that the mode was not chosen.
  if (!program.empty()) {
    if (!source.empty() || !container_out.empty() || !executable_out.empty() || !dump.empty()) {
      UsageError("--source takes only the program and -d DIR");
    }
    std::string written, error;
    if (!WriteSourceFromFile(program, have_directory ? directory : ".", &written, &error)) {
      std::cerr << "kolvo-build: " << error << "\n";
      return 1;
    }
    return 0;
  }
  // Reached only without --source, so a -d seen here has nothing to apply to.
  if (have_directory) UsageError("-d goes with --source");
  if (!dump.empty()) {
    if (!source.empty() || !container_out.empty() || !executable_out.empty()) {
      UsageError("--dump takes only the file to list");
    }
    // The listing and its errors go to separate streams, so redirected output holds the listing
    // alone.
    return DumpFile(dump, std::cout, std::cerr) ? 0 : 1;
  }
  if (source.empty()) UsageError("no source file given");
  if (web) {
    // In this mode -o names the page, so it is required, and -c is refused because no container
    // file is written.
    if (executable_out.empty() || !container_out.empty()) UsageError("--web writes its page with -o PAGE.html only");
    return WriteWebPage(source, executable_out, web_runtime);
  }
  // Checked before compiling, so a forgotten output option costs no build.
  if (container_out.empty() && executable_out.empty()) UsageError("no output given: -c OUT.klv or -o OUT");

  std::vector<uint8_t> container;
  // The whole source is compiled before any output is opened, so an error in it leaves existing
  // output files as they were.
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

  // -c and -o may be given together and share the one compiled container. The container file goes
  // first, as it needs no runtime.
  std::string error;
  if (!container_out.empty() && !WriteFileAtomically(container_out, container, 0644, &error)) {
    std::cerr << "kolvo-build: " << error << "\n";
    return 1;
  }
  if (!executable_out.empty()) {
    std::vector<uint8_t> executable;
    // The || stops at the first failure, so nothing is written unless the executable was built,
    // and `error` holds the message of the step that failed. Mode 0755 makes the file runnable,
    // where the container gets 0644.
    if (!BuildExecutable(runtime.empty() ? DefaultRuntimePath() : runtime, container, &executable, &error) ||
        !WriteFileAtomically(executable_out, executable, 0755, &error)) {
      std::cerr << "kolvo-build: " << error << "\n";
      return 1;
    }
  }
  return 0;
}
