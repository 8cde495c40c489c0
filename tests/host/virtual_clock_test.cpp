/*
 * Checks the headless host's virtual clock, in which time passes by timer ticks and not by the
 * machine's clock. The fixture clears KOLVO_CLOCK and TZ, a test sets what it needs, and a host
 * made after that takes its start from them. RunTo moves the host to a tick count, and
 * ExpectReading then compares local time and both counters with a table row. ParseClockSetting is
 * also tried directly, without a host.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>

#include "host/headless/headless_host.h"

namespace kolvo {
namespace {

// Sets KOLVO_CLOCK and TZ for one test and puts them back afterwards.
class ClockEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    Save("KOLVO_CLOCK", clock_);
    Save("TZ", zone_);
    unsetenv("KOLVO_CLOCK");
    unsetenv("TZ");
    // The C library keeps the zone it last parsed, and localtime_r need not look at TZ again, so a
    // change of TZ is followed by tzset.
    tzset();
  }
  void TearDown() override {
    Restore("KOLVO_CLOCK", clock_);
    Restore("TZ", zone_);
    tzset();
  }
  static void Set(const char* name, const char* value) {
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
    tzset();
  }

 private:
  // Keeps a copy, because the pointer from getenv may go stale at the next setenv. An optional
  // left empty means the variable was unset, which Restore tells apart from one set to an empty
  // text.
  static void Save(const char* name, std::optional<std::string>& saved) {
    const char* value = std::getenv(name);
    if (value != nullptr) saved = value;
  }
  static void Restore(const char* name, const std::optional<std::string>& saved) {
    if (saved.has_value()) {
      setenv(name, saved->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  std::optional<std::string> clock_;
  std::optional<std::string> zone_;
};

// Lets the host's timer tick until `ticks` ticks of virtual time have passed.
void RunTo(HeadlessHost& host, uint64_t ticks) {
  host.SetTimer(1, 55);
  while (host.virtual_ticks() < ticks) host.GetMessage();
  // Fails if the host is already past the target, so a table must list its ticks in rising order.
  ASSERT_EQ(host.virtual_ticks(), ticks);
}

struct Reading {
  uint64_t ticks;
  LocalTime time;
  uint32_t milliseconds;
  int64_t counts;  // of the 10 MHz performance counter
};

void ExpectReading(HeadlessHost& host, const Reading& r) {
  const LocalTime t = host.LocalTimeNow();
  const LocalTime& e = r.time;
  EXPECT_EQ(t.year, e.year) << r.ticks;
  EXPECT_EQ(t.month, e.month) << r.ticks;
  EXPECT_EQ(t.day, e.day) << r.ticks;
  EXPECT_EQ(t.day_of_week, e.day_of_week) << r.ticks;
  EXPECT_EQ(t.hour, e.hour) << r.ticks;
  EXPECT_EQ(t.minute, e.minute) << r.ticks;
  EXPECT_EQ(t.second, e.second) << r.ticks;
  EXPECT_EQ(t.millisecond, e.millisecond) << r.ticks;
  EXPECT_EQ(host.MillisecondCounter(), r.milliseconds) << r.ticks;
  EXPECT_EQ(host.PerformanceCounter(), r.counts) << r.ticks;
}

// Takes the day before the day of the week, while LocalTime holds them the other way round. Sunday
// is 0, so Monday 2001-01-01 has 1.
LocalTime At(uint16_t year, uint16_t month, uint16_t day, uint16_t day_of_week, uint16_t hour,
             uint16_t minute, uint16_t second, uint16_t millisecond) {
  return LocalTime{year, month, day_of_week, day, hour, minute, second, millisecond};
}

TEST_F(ClockEnvironment, StartsOnNewYear2001AndMovesOnWithEveryTick) {
  HeadlessHost host;
  EXPECT_EQ(host.PerformanceFrequency(), 10000000);
  // A tick is 1000 / 18.20648 ms = 54.9254... ms; every reading is the
  // whole time since the start rounded down, so 1820648 ticks are exactly
  // 100000 s and no rounding piles up.
  const Reading readings[] = {
      {0, At(2001, 1, 1, 1, 0, 0, 0, 0), 0, 0},
      {1, At(2001, 1, 1, 1, 0, 0, 0, 54), 54, 549254},
      {18, At(2001, 1, 1, 1, 0, 0, 0, 988), 988, 9886589},
      {19, At(2001, 1, 1, 1, 0, 0, 1, 43), 1043, 10435844},
      {1093, At(2001, 1, 1, 1, 0, 1, 0, 33), 60033, 600335704},
      {1820648, At(2001, 1, 2, 2, 3, 46, 40, 0), 100000000, 1000000000000},
  };
  // Adding up rounded ticks would fail here: 18 times 549254 counts is 9886572, 17 short of the
  // 9886589 in the table. In the last row 100000 s is one day and 13600 s, which is 3:46:40 on
  // January 2.
  for (const Reading& r : readings) {
    RunTo(host, r.ticks);
    ExpectReading(host, r);
  }
}

// The start lies one second before the end of a leap day, so 1.043 s carry through second, minute,
// hour, day and month at once. Both counters still begin at 0, whatever the start date.
TEST_F(ClockEnvironment, StartsWhereKolvoClockSays) {
  Set("KOLVO_CLOCK", "2024-02-29 23:59:59");
  HeadlessHost host;
  const Reading readings[] = {
      {0, At(2024, 2, 29, 4, 23, 59, 59, 0), 0, 0},
      {18, At(2024, 2, 29, 4, 23, 59, 59, 988), 988, 9886589},
      {19, At(2024, 3, 1, 5, 0, 0, 0, 43), 1043, 10435844},
  };
  for (const Reading& r : readings) {
    RunTo(host, r.ticks);
    ExpectReading(host, r);
  }
  // Only a newly made host reads the setting again.
  Set("KOLVO_CLOCK", "2030-06-01 12:00:00");
  EXPECT_EQ(host.LocalTimeNow().year, 2024);
  EXPECT_EQ(HeadlessHost().LocalTimeNow().year, 2030);
}

TEST(ClockSetting, TakesOnlyMomentsThatExist) {
  struct Case {
    const char* text;
    std::optional<LocalTime> expected;
  };
  const Case cases[] = {
      {"2001-01-01 00:00:00", At(2001, 1, 1, 1, 0, 0, 0, 0)},
      {"1601-01-01 00:00:00", At(1601, 1, 1, 1, 0, 0, 0, 0)},
      {"1969-12-31 23:59:59", At(1969, 12, 31, 3, 23, 59, 59, 0)},
      {"2000-02-29 12:34:56", At(2000, 2, 29, 2, 12, 34, 56, 0)},
      {"9999-12-31 23:59:59", At(9999, 12, 31, 5, 23, 59, 59, 0)},
      {"1600-12-31 23:59:59", std::nullopt},  // before the calendar's epoch
      {"2001-02-29 00:00:00", std::nullopt},
      {"1900-02-29 00:00:00", std::nullopt},
      {"2001-04-31 00:00:00", std::nullopt},
      {"2001-00-10 00:00:00", std::nullopt},
      {"2001-13-10 00:00:00", std::nullopt},
      {"2001-01-00 00:00:00", std::nullopt},
      {"2001-01-01 24:00:00", std::nullopt},
      {"2001-01-01 23:60:00", std::nullopt},
      {"2001-01-01 23:59:60", std::nullopt},
      {"2001-01-01T00:00:00", std::nullopt},
      {"2001-1-01 00:00:00", std::nullopt},
      {"2001-01-01 00:00", std::nullopt},
      {"2001-01-01 00:00:00 ", std::nullopt},
      {"+001-01-01 00:00:00", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<LocalTime> parsed = ParseClockSetting(c.text);
    // Fatal, because the lines below dereference both values and need them to agree. The brackets
    // make an empty text or a trailing space visible in the output.
    ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << "[" << c.text << "]";
    if (!parsed.has_value()) continue;
    const LocalTime& p = *parsed;
    const LocalTime& e = *c.expected;
    EXPECT_EQ(p.year, e.year) << c.text;
    EXPECT_EQ(p.month, e.month) << c.text;
    EXPECT_EQ(p.day, e.day) << c.text;
    EXPECT_EQ(p.day_of_week, e.day_of_week) << c.text;
    EXPECT_EQ(p.hour, e.hour) << c.text;
    EXPECT_EQ(p.minute, e.minute) << c.text;
    EXPECT_EQ(p.second, e.second) << c.text;
    EXPECT_EQ(p.millisecond, 0) << c.text;
  }
}

using ClockEnvironmentDeathTest = ClockEnvironment;

TEST_F(ClockEnvironmentDeathTest, ABadSettingEndsTheRunWithCode2) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Set("KOLVO_CLOCK", "2001-02-30 00:00:00");
  // The host is made in a child process, which in the threadsafe style starts this test from its
  // beginning and so runs the Set above itself. The last argument is a pattern looked for in the
  // child's standard error.
  EXPECT_EXIT(HeadlessHost(), ::testing::ExitedWithCode(2), "KOLVO_CLOCK \"2001-02-30 00:00:00\"");
  // An empty setting is no setting.
  Set("KOLVO_CLOCK", "");
  EXPECT_EQ(HeadlessHost().LocalTimeNow().year, 2001);
}

// POSIX zone texts count hours west of Greenwich as positive, so the sign turns round: KLV-3 is
// 10800 s ahead, and KLV+5:30 is 19800 s behind.
TEST_F(ClockEnvironment, TheZoneIsUniversalTimeUnlessTzNamesOne) {
  struct Case {
    const char* clock;
    const char* tz;
    int64_t offset;  // local minus universal, seconds
  };
  // One hour ahead, with summer time from the last Sunday of March at 2:00, the default hour, to
  // the last Sunday of October at 3:00. In 2001 it began on March 25, so the times from 2:00 up to
  // 3:00 do not exist that day.
  const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
  const Case cases[] = {
      {nullptr, nullptr, 0},
      {nullptr, "UTC0", 0},
      {nullptr, "KLV-3", 3 * 3600},
      {nullptr, "KLV+5:30", -(5 * 3600 + 1800)},
      // Summer time follows the virtual calendar, not the real one.
      {"2001-01-15 12:00:00", kCentralEurope, 3600},
      {"2001-07-15 12:00:00", kCentralEurope, 7200},
      {"2001-03-25 01:59:59", kCentralEurope, 3600},
      {"2001-03-25 03:00:00", kCentralEurope, 7200},
  };
  for (const Case& c : cases) {
    Set("KOLVO_CLOCK", c.clock);
    Set("TZ", c.tz);
    HeadlessHost host;
    EXPECT_EQ(host.LocalTimeOffsetSeconds(), c.offset)
        << (c.clock ? c.clock : "default") << " " << (c.tz ? c.tz : "no TZ");
  }
}

TEST_F(ClockEnvironment, LocalTimeJumpsWhereTheNamedZoneSwitchesToSummerTime) {
  Set("KOLVO_CLOCK", "2001-03-25 01:59:59");
  Set("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
  HeadlessHost host;
  const Reading readings[] = {
      {0, At(2001, 3, 25, 0, 1, 59, 59, 0), 0, 0},
      // 1.043 s later the clocks have gone on from 2:00 to 3:00.
      {19, At(2001, 3, 25, 0, 3, 0, 0, 43), 1043, 10435844},
  };
  // Paired with the readings by index. Local time gains an hour and 1.043 s but the counters 1.043
  // s alone, so the offset has to take up the 3600 s.
  const int64_t offsets[] = {3600, 7200};
  for (size_t k = 0; k < std::size(readings); ++k) {
    RunTo(host, readings[k].ticks);
    ExpectReading(host, readings[k]);
    EXPECT_EQ(host.LocalTimeOffsetSeconds(), offsets[k]) << readings[k].ticks;
  }
}

}  // namespace
}  // namespace kolvo
