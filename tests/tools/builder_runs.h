#pragma once
// Shared pieces of the builder's tests: the error report of a source, and a
// fixture that runs kolvo-build as a command in a fresh folder of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/builder/build_error.h"
#include "tools/builder/program_compiler.h"

namespace kolvo::builder::test {

// The whole error report of a source, or "" when it builds.
inline std::string Errors(const std::string& source) {
  try {
    CompileSource(source, "t.kls", ".");
    return "";
  } catch (const BuildError& error) {
    return error.DescribeAll();
  }
}

struct Result {
  int status;
  std::string out;
  std::string err;
};

class BuilderFolderTest : public ::testing::Test {
 protected:
  // ctest runs the tests of a file side by side: a folder for each, under the
  // file's own one.
  void MakeFolder(const std::string& file_folder) {
    dir_ = std::filesystem::path(KOLVO_BINARY_DIR) / file_folder /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }

  // kolvo-build with `args` in the folder, `prefix` before it (variables of
  // its environment, a time limit); the outputs are kept in stdout and stderr.
  Result Run(const std::string& args, const std::string& prefix = "") {
    std::string out = (dir_ / "stdout").string(), err = (dir_ / "stderr").string();
    std::string command = "cd '" + dir_.string() + "' && " + prefix + "'" + std::string(KOLVO_BINARY_DIR) +
                          "/kolvo-build' " + args + " > '" + out + "' 2> '" + err + "'";
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(out), Read(err)};
  }

  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

  std::filesystem::path dir_;
};

}  // namespace kolvo::builder::test
