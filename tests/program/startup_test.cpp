/*
 * Tests start-up from the outside: each test fills a fake or headless host with facts, passes it
 * to StartUp together with a command line and a container, then compares the global state
 * (Startup, Language, LanguageTable, ProcessTexts, RandomSeed) with literal values. The rules that
 * are plain functions, for the charset, the language number and the timer period, are checked on
 * their own first. Because that state is global, the fixtures save and restore what the tests
 * change, and loops reset it between cases. The tests of the exit routines run in child processes,
 * so those see only an exit code and what was printed to stderr.
 */
#include "program/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/exit_routine.h"
#include "base/language.h"
#include "functions/factorial_table.h"
#include "functions/random.h"
#include "host/headless/headless_host.h"
#include "tests/launcher/fixture_bytes.h"

namespace kolvo {
namespace {

// A host whose every fact is set by the test.
class FakeHost : public Host {
 public:
  // The third number is the raw version. Its top bit is clear, so a test that leaves it alone gets
  // the NT timer period.
  VersionInfo version{VER_PLATFORM_WIN32_NT, 2600, 0x0A280105};
  uint32_t code_page = 1252;
  std::optional<uint32_t> registry;
  uint32_t user_langid = kLangIdEnglish;
  bool disk_query = true;
  // Fixed so that the random seed is predictable: minute, second and millisecond go into the value
  // GathersTheFactsOthersRead expects, so changing them here changes that number.
  LocalTime time{.year = 2024, .month = 3, .day_of_week = 2, .day = 5, .hour = 14,
                 .minute = 9, .second = 41, .millisecond = 250};
  std::string path = "/opt/kolvo/prog";
  // The work area is 1280 by 1000 and the screen 1280 by 1024. The heights differ so that a test
  // can tell which of the two a value was derived from.
  DisplayMetrics display{1280, 1000, 1280, 1024, 16};
  WindowHandle foreground = 0x1234;
  WindowHandle restored = kNoWindow;

  VersionInfo Version() override { return version; }
  uint32_t AnsiCodePage() override { return code_page; }
  std::optional<uint32_t> RegistryLanguage() override { return registry; }
  uint32_t UserDefaultLanguage() override { return user_langid; }
  bool HasDiskFreeSpaceQuery() override { return disk_query; }
  LocalTime LocalTimeNow() override { return time; }
  std::string ExecutablePath() override { return path; }
  DisplayMetrics Display() override { return display; }
  WindowHandle ForegroundWindow() override { return foreground; }
  // The call is printed because the exit tests run it in a child process, where a change to a
  // member would be lost to the parent. Stderr is what the death test matches.
  void SetForegroundWindow(WindowHandle window) override {
    restored = window;
    std::fprintf(stderr, "foreground %#lx\n", static_cast<unsigned long>(window));
  }
  int MessageBox(std::string_view caption, std::string_view text, uint32_t code_page_of_text,
                 uint32_t style) override {
    // The views need not end in a zero byte, so their lengths are passed along with the pointers.
    std::fprintf(stderr, "box %u %#x [%.*s] [%.*s]\n", code_page_of_text, style,
                 static_cast<int>(caption.size()), caption.data(), static_cast<int>(text.size()),
                 text.data());
    return IDOK;
  }
  [[noreturn]] void ExitProcess(int code) override {
    // _exit does not flush the stdio buffers, so pending output is written out first.
    std::fflush(nullptr);
    _exit(code);
  }
};

// Start-up changes the language state and the English entry; every test
// gets them back as they were.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Start-up may overwrite the code page and charset of this entry, which would otherwise leak
    // into later tests.
    saved_english_ = LanguageTable[kEnglishIndex];
    saved_language_ = Language;
    Startup.return_code = 0;
  }
  void TearDown() override {
    LanguageTable[kEnglishIndex] = saved_english_;
    Language = saved_language_;
    Startup.return_code = 0;
    // The hosts are local variables of the test bodies and are already destroyed here, so the
    // global pointer must not keep the last one.
    SetCurrentHost(nullptr);
  }
  // Returns the exit code from StartUp. An empty container is passed as a null pointer with size
  // 0. The bytes are not copied: Startup.container points into them afterwards, so the container
  // must outlive every read through it.
  int Run(FakeHost& host, const fixtures::Bytes& container, std::string_view command_line = "") {
    StartupInputs inputs;
    inputs.command_line = command_line;
    inputs.container = container.empty() ? nullptr : container.data();
    inputs.container_size = container.size();
    return StartUp(host, inputs);
  }

  LanguageEntry saved_english_;
  LanguageState saved_language_;
};

// The charset is looked up by exact code page; 437 and 0 share the result 1 with 1255.
TEST(StartupRules, SystemCharsetOfEachCodePage) {
  const std::pair<uint32_t, uint32_t> cases[] = {{1250, 238}, {1251, 204}, {1252, 0},
                                                 {1253, 161}, {1254, 162}, {1255, 1},
                                                 {1256, 178}, {1257, 186}, {437, 1},
                                                 {0, 1}};
  for (const auto& [code_page, charset] : cases) {
    EXPECT_EQ(SystemCharsetForCodePage(code_page), charset) << code_page;
  }
}

TEST(StartupRules, LanguageNumberChoice) {
  struct Case {
    std::optional<uint32_t> configured;
    uint32_t user_langid;
    int index;
  };
  // A configured number wins over the user default: 0x15 and 21 are the same number and both give
  // entry 14. The default 0x0405 is cut to 0x05 and gives entry 1, whereas a configured 0x405 is
  // not cut, matches no entry and ends at English, entry 5.
  const Case cases[] = {
      {0x15u, kLangIdEnglish, 14},
      {21u, 0x0405, 14},
      {std::nullopt, 0x0409, 5},
      {std::nullopt, 0x0405, 1},
      {std::nullopt, 0x0C0A, 6},   // only the low 8 bits of the default count
      {0u, 0x041B, 19},            // 0 configured means not configured
      {0x405u, 0x0409, 5},         // a configured value is taken whole
      {0x63u, 0x0405, 5},          // unknown: English, not the default
      {std::nullopt, 0x0411, 5},   // a language outside the table
      {std::nullopt, 0x0000, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseLanguageIndex(c.configured, c.user_langid), c.index)
        << (c.configured ? std::to_string(*c.configured) : "none") << " " << c.user_langid;
  }
}

// 0x7FFFFFFF and 0x80000000 are the two neighbours on either side of the limit. The platform id
// plays no part in the choice.
TEST(StartupRules, TimerPeriodFollowsTheTopBitOfTheVersion) {
  EXPECT_EQ(TimerPeriodFor(0xC0000A04u), kTimerPeriod95);
  EXPECT_EQ(TimerPeriodFor(0x80000000u), kTimerPeriod95);
  EXPECT_EQ(TimerPeriodFor(0x0A280105u), kTimerPeriodNt);
  EXPECT_EQ(TimerPeriodFor(0x7FFFFFFFu), kTimerPeriodNt);
  HeadlessHost headless;
  EXPECT_EQ(TimerPeriodFor(headless.Version().raw_version), kTimerPeriodNt);
  EXPECT_EQ(headless.Version().platform_id, VER_PLATFORM_WIN32_NT);
}

TEST_F(StartupTest, EnglishEntryTakesOverSomeSystemCodePages) {
  struct Case {
    uint32_t system;
    uint32_t code_page;
    uint32_t charset;
  };
  // 1250, 1253, 1254 and 1256 replace the code page and charset of the English entry; 1251, 1255
  // and 1257 leave it at 1252 with charset 0.
  const Case cases[] = {{1250, 1250, 238}, {1251, 1252, 0}, {1252, 1252, 0}, {1253, 1253, 161},
                        {1254, 1254, 162}, {1255, 1252, 0}, {1256, 1256, 178}, {1257, 1252, 0}};
  const fixtures::Bytes container = fixtures::MinimalContainer();
  for (const Case& c : cases) {
    // Without this reset the 1250 written by the first case would still be in the entry when the
    // 1251 case expects 1252.
    LanguageTable[kEnglishIndex] = saved_english_;
    FakeHost host;
    host.code_page = c.system;
    ASSERT_EQ(Run(host, container), 0);
    EXPECT_EQ(Language.current_index, kEnglishIndex);
    EXPECT_EQ(Language.code_page, c.code_page) << c.system;
    EXPECT_EQ(Language.charset, c.charset) << c.system;
    // The system charset follows the system even where the English entry does not: for 1251 it is
    // 204 while the language charset stays 0.
    EXPECT_EQ(Startup.system_charset, SystemCharsetForCodePage(c.system));
    // Other entries keep their own code page.
    EXPECT_EQ(LanguageTable[1].code_page, 1250u);
    EXPECT_EQ(LanguageTable[17].code_page, 1251u);
  }
}

TEST_F(StartupTest, GathersTheFactsOthersRead) {
  FakeHost host;
  host.registry = 0x05;
  host.path = "/opt/kolvo/přikład";
  const fixtures::Bytes container = fixtures::MinimalContainer();
  ASSERT_EQ(Run(host, container, "přikład \"a b\" c"), 0);

  EXPECT_EQ(Language.current_index, 1);
  EXPECT_EQ(Language.fallback_index, 19);
  EXPECT_EQ(Startup.version.raw_version, 0x0A280105u);
  EXPECT_TRUE(Startup.disk_free_space_query);
  EXPECT_EQ(Startup.foreground_window, 0x1234u);
  EXPECT_TRUE(Startup.is_active_application);
  EXPECT_EQ(Startup.display.screen_height, 1024);
  // Half of the work area, not of the screen: 1000 / 2 is 500, while the screen height would give
  // 512.
  EXPECT_EQ(Startup.half_work_width, 640);
  EXPECT_EQ(Startup.half_work_height, 500);
  EXPECT_EQ(Startup.timer_period_ms, kTimerPeriodNt);
  // (2567 * 9 + 137 * 41 + 250) * 486875 - 5 * 1331825386, modulo 2^32.
  EXPECT_EQ(RandomSeed, 3150674524u);
  // Texts come in from the host as UTF-8 and are kept in the language's code page.
  auto bytes = [](const TextValue& text) {
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
  };
  // The host's own code page is 1252, but the chosen language, entry 1, uses 1250, where the two
  // accented letters are F8 and B3. The literal is split after B3 because a and d are hex digits
  // and would be read as part of the escape.
  EXPECT_EQ(bytes(ProcessTexts.command_line), "p\xf8ik\xb3" "ad \"a b\" c");
  EXPECT_EQ(bytes(ProcessTexts.executable_path), "/opt/kolvo/p\xf8ik\xb3" "ad");
  EXPECT_EQ(Startup.container.base, container.data());
  EXPECT_EQ(Startup.container.size, container.size());
  EXPECT_FALSE(Startup.container.text_scrambled);
  EXPECT_EQ(FactorialTable[5], 120.0);
}

TEST_F(StartupTest, DiskQueryNeedsNtOrALateBuild) {
  struct Case {
    uint32_t platform;
    uint32_t build;
    bool host_has_it;
    bool available;
  };
  // On NT the host's answer alone decides. On the other platform build 1000 is still too early and
  // 1111 is enough; 0x040A0457 holds 1111 in its low 16 bits.
  const Case cases[] = {{VER_PLATFORM_WIN32_NT, 1381, true, true},
                        {VER_PLATFORM_WIN32_NT, 1381, false, false},
                        {VER_PLATFORM_WIN32_WINDOWS, 950, true, false},
                        {VER_PLATFORM_WIN32_WINDOWS, 1000, true, false},
                        {VER_PLATFORM_WIN32_WINDOWS, 1111, true, true},
                        {VER_PLATFORM_WIN32_WINDOWS, 0x040A0457, true, true}};
  const fixtures::Bytes container = fixtures::MinimalContainer();
  for (const Case& c : cases) {
    FakeHost host;
    host.version = {c.platform, c.build, 0xC0000A04u};
    host.disk_query = c.host_has_it;
    ASSERT_EQ(Run(host, container), 0);
    EXPECT_EQ(Startup.disk_free_space_query, c.available) << c.platform << " " << c.build;
    // Holds for the NT rows too, since all cases share a raw version with the top bit set.
    EXPECT_EQ(Startup.timer_period_ms, kTimerPeriod95);
  }
}

TEST_F(StartupTest, EndsWithTheContainerCheckOrTheReturnCode) {
  fixtures::ContainerSpec scrambled = fixtures::MinimalProgramSpec();
  scrambled.magic = {'R', 'E', 'L', 0x01};
  fixtures::ContainerSpec klv2 = fixtures::MinimalProgramSpec();
  klv2.magic = {'K', 'L', 'V', 0x02};
  fixtures::ContainerSpec past_end = fixtures::MinimalProgramSpec();
  past_end.sections[14].size = 4;
  fixtures::Bytes small = fixtures::MinimalContainer();
  small.resize(499);
  struct Case {
    const char* name;
    fixtures::Bytes container;
    int32_t return_code;
    int exit_code;
    bool accepted;
  };
  const Case cases[] = {
      {"well formed", fixtures::MinimalContainer(), 0, 0, true},
      {"scrambled texts", fixtures::BuildContainer(scrambled), 0, 0, true},
      {"return code 251 of the program", fixtures::MinimalContainer(), 251, 251, true},
      {"return code 7", fixtures::MinimalContainer(), 7, 7, true},
      {"no container", {}, 0, kExitBadContainer, false},
      {"499 bytes", small, 0, kExitBadContainer, false},
      {"KLV 2", fixtures::BuildContainer(klv2), 0, kExitBadContainer, false},
      {"sections past the end", fixtures::BuildContainer(past_end), 0, kExitBadContainer, false},
  };
  for (const Case& c : cases) {
    FakeHost host;
    Startup.return_code = c.return_code;
    // Rejected cases follow accepted ones, so the base left by an earlier case must be cleared for
    // the null check below to mean anything.
    Startup.container = {};
    EXPECT_EQ(Run(host, c.container), c.exit_code) << c.name;
    EXPECT_EQ(Startup.container.base != nullptr, c.accepted) << c.name;
    if (c.accepted) {
      // Read only for accepted cases, which also keeps index 0 away from the empty container.
      EXPECT_EQ(Startup.container.text_scrambled, c.container[0] == 'R') << c.name;
    }
  }
}

// The language as the headless host finds it in the environment.
class HeadlessLanguageTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      // The value is copied into a string before the variable is removed, as the pointer from
      // getenv may not survive that. An empty optional records that the variable was unset, which
      // differs from set but empty.
      saved_env_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_env_) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
    StartupTest::TearDown();
  }
  // LC_MESSAGES is set by no case, but it is cleared as well so that the environment of whoever
  // runs the tests cannot influence the choice.
  static constexpr const char* kVariables[] = {"KOLVO_LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_env_;
};

TEST_F(HeadlessLanguageTest, ChoosesFromTheEnvironment) {
  struct Case {
    const char* kolvo_language;
    const char* lc_all;
    const char* lang;
    int index;
    int fallback;
    char separator;
    uint32_t code_page;
  };
  // KOLVO_LANGUAGE acts as the configured number, and the locale gives both the default language
  // and the system code page. So "0x63" with a Czech locale selects English, yet its entry takes
  // over 1250. "0" counts as not configured, and LC_ALL then wins over LANG: Polish, entry 14, not
  // German.
  const Case cases[] = {
      {"21", nullptr, nullptr, 14, 1, ',', 1250},
      {"0x15", nullptr, "de_DE.UTF-8", 14, 1, ',', 1250},
      {nullptr, nullptr, "cs_CZ.UTF-8", 1, 19, ',', 1250},
      {nullptr, nullptr, "sk_SK.UTF-8", 19, 1, ',', 1250},
      {nullptr, nullptr, "C", 5, 5, '.', 1252},
      {nullptr, nullptr, nullptr, 5, 5, '.', 1252},
      {"0x63", nullptr, "cs_CZ.UTF-8", 5, 5, '.', 1250},  // unknown id: English
      {"0", "pl_PL.UTF-8", "de_DE", 14, 1, ',', 1250},
      {"polish", nullptr, "de_DE.UTF-8", 3, 5, ',', 1252},  // unparsable: as if absent
      {nullptr, "ru_RU.UTF-8", "cs_CZ", 17, 5, ',', 1251},
      // An English run on a Central European system writes in 1250.
      {"9", nullptr, "hu_HU.UTF-8", 5, 5, '.', 1250},
      {"9", nullptr, "ru_RU.UTF-8", 5, 5, '.', 1252},
  };
  const fixtures::Bytes container = fixtures::MinimalContainer();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kolvo_language ? c.kolvo_language : "-") + " " +
                 (c.lc_all ? c.lc_all : "-") + " " + (c.lang ? c.lang : "-"));
    LanguageTable[kEnglishIndex] = saved_english_;
    auto set = [](const char* name, const char* value) {
      if (value) {
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    };
    set("KOLVO_LANGUAGE", c.kolvo_language);
    set("LC_ALL", c.lc_all);
    set("LANG", c.lang);
    // Created after the variables are set, so that it cannot pick up those of the previous case.
    HeadlessHost host;
    StartupInputs inputs;
    inputs.container = container.data();
    inputs.container_size = container.size();
    ASSERT_EQ(StartUp(host, inputs), 0);
    EXPECT_EQ(Language.current_index, c.index);
    EXPECT_EQ(Language.fallback_index, c.fallback);
    EXPECT_EQ(Language.decimal_separator, c.separator);
    EXPECT_EQ(Language.code_page, c.code_page);
  }
}

using ExitRoutineDeathTest = StartupTest;

TEST_F(ExitRoutineDeathTest, ReturnsTheForegroundAndExitsWithTheCode) {
  FakeHost host;
  // ExitRoutine takes no host, so the fake one has to be made current first.
  SetCurrentHost(&host);
  Startup.foreground_window = 0xBEEF;
  Startup.is_active_application = true;
  EXPECT_EXIT(ExitRoutine(77), ::testing::ExitedWithCode(77), "foreground 0xbeef");
  // Not the active application any more: the foreground is left alone.
  Startup.is_active_application = false;
  // The pattern is anchored at both ends, so a foreground line printed after "start" would make it
  // fail.
  EXPECT_EXIT(
      {
        std::fprintf(stderr, "start\n");
        ExitRoutine(3);
      },
      ::testing::ExitedWithCode(3), "^start\n$");
  // TearDown does not reset this flag, so the test puts it back itself.
  Startup.is_active_application = true;
}

TEST_F(ExitRoutineDeathTest, OutOfMemoryShowsTheBoxInTheCurrentLanguage) {
  struct Case {
    int index;
    const char* expected;  // what the headless host prints, UTF-8
  };
  const Case cases[] = {
      {14, "Brak pamięci: Żałuję, program będzie zakończeny z powodu braku pamięci!"},
      {5, "Insufficient Memory: Sorry, this program will be terminated due to the insufficient "
          "memory!"},
      {3, "Speicherplatzmangel: Ich bedauere"},
      {2, "Insufficient Memory"},
  };
  for (const Case& c : cases) {
    // No host has been set in this test yet, so these cases show the headless output. The patterns
    // may match just a part of it, which is why some texts are cut short.
    SelectLanguage(c.index);
    EXPECT_EXIT(OutOfMemory(), ::testing::ExitedWithCode(kExitNoMemory), c.expected);
  }
  // The fake host shows what it is handed: the 8-bit texts, their code page, the error icon.
  FakeHost host;
  SetCurrentHost(&host);
  SelectLanguage(19);
  // The brackets are escaped because the expected text is a regular expression. The caption
  // arrives unconverted, with E4 as its 1250 byte, next to the code page needed to read it.
  EXPECT_EXIT(OutOfMemory(), ::testing::ExitedWithCode(kExitNoMemory),
              "box 1250 0x10 \\[Nedostatok pam\xe4ti\\]");
}

}  // namespace
}  // namespace kolvo
