// Where the runtime looks for its desktop module, and what a run without a
// usable one is told.
#include "host/desktop_module.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kolvo {
namespace {

// The folder is what precedes the last slash of the executable. For "/game" that is "/", and
// joining it with another slash gives "//libkolvo_desktop.so"; a name without a slash counts as
// lying in ".".
TEST(DesktopModuleTest, CandidatesStartBesideTheRuntimeThenItsLibFolder) {
  struct Case {
    std::string executable;
    const char* override_path;
    std::vector<std::string> first;  // the leading candidates, in order
    size_t exact_count;              // 0: more may follow
  };
  const std::vector<Case> cases = {
      {"/opt/game/bin/kolvo", nullptr,
       {"/opt/game/bin/libkolvo_desktop.so", "/opt/game/bin/../lib/kolvo/libkolvo_desktop.so"}, 0},
      {"/game", nullptr, {"//libkolvo_desktop.so", "//../lib/kolvo/libkolvo_desktop.so"}, 0},
      {"relative", nullptr,
       {"./libkolvo_desktop.so", "./../lib/kolvo/libkolvo_desktop.so"}, 0},
      // The variable replaces the search; empty means no module at all.
      {"/opt/game/bin/kolvo", "/elsewhere/host.so", {"/elsewhere/host.so"}, 1},
      {"/opt/game/bin/kolvo", "", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.executable + " / " + (c.override_path ? c.override_path : "(unset)"));
    const std::vector<std::string> got = DesktopModuleCandidates(c.executable, c.override_path);
    // Stops the test when too few candidates came back, since the loop below indexes got by the
    // length of first.
    ASSERT_GE(got.size(), c.first.size());
    for (size_t k = 0; k < c.first.size(); ++k) EXPECT_EQ(got[k], c.first[k]);
    if (c.exact_count != 0) {
      EXPECT_EQ(got.size(), c.exact_count);
    }
    // An exact_count of 0 leaves the length open, so the empty override needs its own check that
    // nothing is tried.
    if (c.override_path != nullptr && *c.override_path == '\0') {
      EXPECT_TRUE(got.empty());
    }
    for (size_t a = 0; a < got.size(); ++a) {
      for (size_t b = a + 1; b < got.size(); ++b) EXPECT_NE(got[a], got[b]) << "tried twice";
    }
  }
}

TEST(DesktopModuleTest, AFileThatIsNoModuleGivesNoHostAndSaysWhatToDo) {
  // mkstemp writes the final name over the X's, so this must be a writable array, and the first
  // case below can use it both as the setting and as the expected text.
  char path[] = "/tmp/kolvo_not_a_module_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  FILE* f = fdopen(fd, "w");
  std::fputs("not an ELF file", f);
  std::fclose(f);

  struct Case {
    const char* value;
    const char* expected_in_problem;
  };
  const Case cases[] = {
      {path, path},
      {"/nonexistent/libkolvo_desktop.so", "/nonexistent/libkolvo_desktop.so: not there"},
      {"", "KOLVO_DESKTOP_MODULE is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The setting reaches LoadDesktopHost through the process environment, so it is replaced for
    // each case and removed after the loop, before other tests run.
    setenv("KOLVO_DESKTOP_MODULE", c.value, 1);
    const DesktopModuleLoad load = LoadDesktopHost(RunOptions());
    EXPECT_EQ(load.host, nullptr);
    EXPECT_NE(load.problem.find(c.expected_in_problem), std::string::npos) << load.problem;
    // Whatever the cause, the message has to point to the option that runs without a desktop.
    EXPECT_NE(load.problem.find("--headless"), std::string::npos) << load.problem;
  }
  unsetenv("KOLVO_DESKTOP_MODULE");
  std::remove(path);
}

}  // namespace
}  // namespace kolvo
