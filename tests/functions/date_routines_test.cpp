/*
 * Checks the date-time elements and the calendar conversion: composing seconds since 1601 from
 * parts, taking them apart, reading the clock, shifting between local and universal time, and
 * timing. Expected moments are worked out from day counts, so they do not depend on the conversion
 * under test. Most clock and timer tests take their readings from a ScriptedClockHost, whose
 * fields they set before each evaluation. Timer state carries over from call to call, so the steps
 * of a timer table have to run in their listed order.
 */
#include "base/calendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "tests/functions/code_builder.h"

namespace kolvo {
namespace {

using test::N;
using test::Num;

// Seconds from 1601-01-01 to 1970-01-01: 369 years with 89 leap days.
constexpr double kUnixEpoch = (369.0 * 365 + 89) * 86400;

// The parts become operands in the layout's parameter order, and CallIn reports a failure unless
// there is one for each of the seven parameters.
double Compose(std::vector<double> parts) {
  std::vector<test::Element> operands;
  for (double part : parts) operands.push_back(Num(part));
  return test::EvaluateNumberElement(N(487, operands));
}

TEST(ComposeDateTime, CountsSecondsFrom1601) {
  // 369 * 365 + 89 is 134774 days, times 86400 seconds. Later expected values build on this
  // constant, so the test stops here if it is wrong.
  ASSERT_EQ(kUnixEpoch, 11644473600.0);
  // 1970 to 2000 is 30 years with 7 leap days; 2000-02-29 is 59 days later.
  const double leap_day_2000 = kUnixEpoch + (30.0 * 365 + 7 + 59) * 86400;
  struct Case {
    std::vector<double> parts;  // year, month, day, hour, minute, second, millisecond
    double expected;
  };
  // Clamping happens part by part, before the date is judged: 1500, 0, 0, 30, 70, 70, 5000 becomes
  // 1601-01-01 23:59:59.999, which is 86399.999 seconds. Rounding sends ties to the even number,
  // so 2000.4, 2.5, 28.6 reads as 2000-02-29. Day 31 in February 2001 gives the 28th, 365 days
  // after the leap day of 2000.
  const Case cases[] = {
      {{1601, 1, 1, 0, 0, 0, 0}, 0},
      {{1601, 1, 2, 0, 0, 0, 0}, 86400},
      {{1970, 1, 1, 0, 0, 0, 0}, kUnixEpoch},
      {{2000, 2, 29, 0, 0, 0, 0}, leap_day_2000},
      {{2000, 2, 31, 0, 0, 0, 0}, leap_day_2000},  // 31: the last day of the month
      {{2000, 2, 30, 0, 0, 0, 0}, 0},             // any other impossible day: 0
      {{2001, 2, 31, 0, 0, 0, 0}, leap_day_2000 + 365 * 86400},
      {{2001, 2, 29, 0, 0, 0, 0}, 0},
      {{2000, 4, 31, 0, 0, 0, 0}, leap_day_2000 + (31 + 30) * 86400},
      {{2000, 2, 29, 13, 14, 15, 250}, leap_day_2000 + 13 * 3600 + 14 * 60 + 15.25},
      // Each part clamped to its range.
      {{1500, 0, 0, 30, 70, 70, 5000}, 86399.999},
      {{1601, 1, 2, -5, -1, -1, -1}, 86400},
      {{2000, 14, 40, 0, 0, 0, 0}, leap_day_2000 + 306 * 86400},  // 2000-12-31
      {{2000.4, 2.5, 28.6, 0, 0, 0, 0}, leap_day_2000},  // NumberToInt of each part
      {{std::numeric_limits<double>::quiet_NaN(), 1, 1, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    // Doubles near 1.2e10 lie about 2e-6 apart, so fractions of a second cannot be compared
    // exactly.
    EXPECT_NEAR(Compose(c.parts), c.expected, 1e-5)
        << c.parts[0] << "-" << c.parts[1] << "-" << c.parts[2];
  }
  // Year 10000 clamps to 9999. The check after this one rules out that both sides agree merely
  // because each gave the 0 of an impossible date.
  EXPECT_EQ(Compose({10000, 12, 31, 23, 59, 59, 999}), Compose({9999, 12, 31, 23, 59, 59, 999}));
  EXPECT_GT(Compose({9999, 12, 31, 0, 0, 0, 0}), 0);
}

TEST(ComposeDateTime, MissingPartsGiveTheEpoch) {
  const FuncLayout* layout = FindFuncLayout(487, CodeType::kNumber);
  ASSERT_NE(layout, nullptr);
  const int order[] = {488, 489, 490, 491, 492, 493, 494};
  // Asserted before the loop, which indexes seven parameters. Their order matters too, because
  // Compose passes its values by position.
  ASSERT_EQ(layout->parameter_count, 7);
  std::vector<double> defaults;
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(layout->parameters[k].code, order[k]);
    defaults.push_back(layout->parameters[k].default_value);
  }
  EXPECT_EQ(Compose(defaults), 0);
}

TEST(DateTimeParts, TakeTheValueApart) {
  struct Case {
    double value;
    int year, month, day_of_week, day, hour, minute, second, millisecond;
  };
  const double leap_day_2000 = kUnixEpoch + (30.0 * 365 + 7 + 59) * 86400;
  // The fourth column is the day of the week, counted from Sunday as 0, and the day of the month
  // follows it. 1601-01-01 is a Monday, hence 1, and 1969-12-31 a Wednesday, hence 3. The last row
  // lies one millisecond before a new year, so a rounding error there would change every part.
  const Case cases[] = {
      {0, 1601, 1, 1, 1, 0, 0, 0, 0},
      {-1e9, 1601, 1, 1, 1, 0, 0, 0, 0},  // negative values read as the epoch
      {kUnixEpoch, 1970, 1, 4, 1, 0, 0, 0, 0},
      {leap_day_2000 + 13 * 3600 + 14 * 60 + 15.25, 2000, 2, 2, 29, 13, 14, 15, 250},
      {leap_day_2000 + 307 * 86400, 2001, 1, 1, 1, 0, 0, 0, 0},  // a Monday
      {kUnixEpoch - 0.001, 1969, 12, 3, 31, 23, 59, 59, 999},
  };
  for (const Case& c : cases) {
    // Indexed by code - 495, so the order is that of the codes: the day comes before the day of
    // the week, the reverse of the order in Case.
    const int expected[] = {c.year,   c.month,  c.day,   c.day_of_week,
                            c.hour,   c.minute, c.second, c.millisecond};
    for (int code = 495; code <= 502; ++code) {
      EXPECT_EQ(test::EvaluateNumberElement(N(code, {Num(c.value)})), expected[code - 495])
          << code << " of " << std::to_string(c.value);
    }
  }
}

TEST(CalendarConversion, AgreesWithADayByDayCalendarOver800Years) {
  // Walk the calendar one day at a time with a plain month table and check
  // both directions of the conversion and the day of the week.
  int year = 1601, month = 1, day = 1;
  const auto days_in = [](int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The span includes centuries of both kinds: 1700 and 2100 have no leap day, 2000 and 2400 do.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
  };
  // The index is the number of days since 1601-01-01 and gives the expected file time
  // independently of the calendar fields. The checks are assertions, so the first wrong day ends
  // the walk instead of repeating the failure for the days after it.
  for (int64_t index = 0; year < 2401; ++index) {
    CalendarTime time;
    time.year = year;
    time.month = month;
    time.day = day;
    time.hour = 12;
    // Starts at a value that no date in the walk produces, so a conversion that reports success
    // without writing its result is noticed.
    int64_t file_time = -1;
    ASSERT_TRUE(CalendarToFileTime(time, file_time)) << year << "-" << month << "-" << day;
    ASSERT_EQ(file_time, (index * 86400 + 12 * 3600) * kFileTimeUnitsPerSecond);
    const CalendarTime back = FileTimeToCalendar(file_time);
    ASSERT_EQ(back.year, year);
    ASSERT_EQ(back.month, month);
    ASSERT_EQ(back.day, day);
    ASSERT_EQ(back.hour, 12);
    ASSERT_EQ(back.day_of_week, (index + 1) % 7);  // 1601-01-01 was a Monday
    if (++day > days_in(year, month)) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
}

TEST(CalendarConversion, RefusesMomentsThatDoNotExist) {
  const CalendarTime valid;
  struct Case {
    // A pointer to member lets each row name the one field it spoils.
    int CalendarTime::*field;
    int value;
  };
  const Case cases[] = {
      {&CalendarTime::year, 1600},  {&CalendarTime::year, 30828}, {&CalendarTime::month, 0},
      {&CalendarTime::month, 13},   {&CalendarTime::day, 0},      {&CalendarTime::day, 32},
      {&CalendarTime::hour, 24},    {&CalendarTime::minute, 60},  {&CalendarTime::second, 60},
      {&CalendarTime::millisecond, 1000}, {&CalendarTime::hour, -1},
  };
  for (const Case& c : cases) {
    // A fresh copy each time leaves exactly one field out of range, so the refusal can be put down
    // to that field.
    CalendarTime time = valid;
    time.*c.field = c.value;
    int64_t file_time = 0;
    EXPECT_FALSE(CalendarToFileTime(time, file_time)) << c.value;
  }
  // 30827 is the last year accepted, while the table above has 30828 refused. Converting back
  // shows that the file time still fits at this end of the range.
  CalendarTime last = valid;
  last.year = 30827;
  last.month = 12;
  last.day = 31;
  int64_t file_time = 0;
  EXPECT_TRUE(CalendarToFileTime(last, file_time));
  EXPECT_EQ(FileTimeToCalendar(file_time).year, 30827);
}

// A host whose clocks say what the test sets.
class ScriptedClockHost : public HeadlessHost {
 public:
  // Public, so that a test can move the clocks between two evaluations. An empty frequency stands
  // for a host without a performance counter, and empty counts for a read that fails.
  LocalTime local_time;
  int64_t offset_seconds = 0;
  uint32_t milliseconds = 0;
  std::optional<int64_t> frequency;
  std::optional<int64_t> counts;
  int frequency_queries = 0;

  LocalTime LocalTimeNow() override { return local_time; }
  int64_t LocalTimeOffsetSeconds() override { return offset_seconds; }
  uint32_t MillisecondCounter() override { return milliseconds; }
  std::optional<int64_t> PerformanceFrequency() override {
    ++frequency_queries;
    return frequency;
  }
  std::optional<int64_t> PerformanceCounter() override { return counts; }
};

// The clock elements read the current host.
class HostClock : public ::testing::Test {
 protected:
  void SetUp() override { SetCurrentHost(&host_); }
  // The host is a member of the fixture and is destroyed with it, so the current-host pointer must
  // not outlive the test.
  void TearDown() override { SetCurrentHost(nullptr); }
  ScriptedClockHost host_;
};

TEST_F(HostClock, TheClockReadsTheHostsLocalTime) {
  struct Case {
    LocalTime time;
    double expected;
  };
  const double leap_day_2000 = kUnixEpoch + (30.0 * 365 + 7 + 59) * 86400;
  // LocalTime puts the day of the week between month and day. The second row gives 6 for a Tuesday
  // and still yields the right moment.
  const Case cases[] = {
      {{2000, 2, 2, 29, 13, 14, 15, 250}, leap_day_2000 + 13 * 3600 + 14 * 60 + 15.25},
      {{2000, 2, 6, 29, 0, 0, 0, 0}, leap_day_2000},  // the day of the week plays no part
      {{1601, 1, 1, 1, 0, 0, 0, 1}, 0.001},
      {{2001, 2, 4, 29, 0, 0, 0, 0}, 0},  // a moment that does not exist
  };
  for (const Case& c : cases) {
    host_.local_time = c.time;
    EXPECT_NEAR(test::EvaluateNumberElement(N(484, {})), c.expected, 1e-5)
        << c.time.year << "-" << c.time.month << "-" << c.time.day;
  }
}

TEST_F(HostClock, LocalAndUniversalTimeDifferByTheHostsZoneOffset) {
  const int64_t offsets[] = {0, 3 * 3600, -(5 * 3600 + 1800)};  // local minus universal
  // The quarter second shows that the fraction survives the shift. With an offset of 3 hours, 485
  // gives the moment less 10800 seconds and 486 the moment plus 10800. The negative offset with a
  // half hour checks the sign and that offsets are not cut to whole hours.
  const double moment = kUnixEpoch + 1e9 + 0.25;
  for (const int64_t offset : offsets) {
    host_.offset_seconds = offset;
    const double universal = test::EvaluateNumberElement(N(485, {Num(moment)}));
    const double local = test::EvaluateNumberElement(N(486, {Num(moment)}));
    EXPECT_NEAR(universal, moment - static_cast<double>(offset), 1e-5) << offset;
    EXPECT_NEAR(local, moment + static_cast<double>(offset), 1e-5) << offset;
    // Each undoes the other, within the rounding to 100 nanoseconds.
    EXPECT_NEAR(test::EvaluateNumberElement(N(486, {N(485, {Num(moment)})})), moment, 1e-5)
        << offset;
  }
}

TEST(SetClock, EvaluatesItsOperandAndLeavesTheClockAlone) {
  // The headless host's clock stands still between ticks: any change would show.
  test::ProbeCalls() = 0;
  const double before = test::EvaluateNumberElement(N(484, {}));
  // The command form of 484 takes an operand, unlike the number form read before and after it. The
  // probe shows that the operand is evaluated even though the clock does not change.
  test::Code(test::C(484, {test::NumberProbe(0)})).Command();
  EXPECT_EQ(test::ProbeCalls(), 1);
  EXPECT_EQ(test::EvaluateNumberElement(N(484, {})), before);
}

TEST(PreciseTimer, CountsOnThePerformanceCounterOrElseTheMillisecondCounter) {
  struct Step {
    std::optional<int64_t> counts;
    uint32_t milliseconds;
    double expected;
  };
  struct Case {
    const char* name;
    std::optional<int64_t> frequency;
    std::vector<Step> steps;
  };
  // With a frequency of 10000000, 25000000 counts are 2.5 seconds. At a frequency of 1000 the
  // counts are ignored: 5000 would give 5.0, but 1500 milliseconds give 1.5. In the last row the
  // milliseconds fall from 1500 to 500, which counts as a wrap and adds 2^32 milliseconds, or
  // 4294967.296 seconds.
  const Case cases[] = {
      {"usable counter", 10000000, {{25000000, 7, 2.5}, {37500001, 7, 3.7500001}}},
      // A counter that cannot be read falls back for that call only.
      {"unreadable counter", 10000000, {{std::nullopt, 1500, 1.5}, {40000000, 1500, 4.0}}},
      {"frequency of 1000", 1000, {{5000, 1500, 1.5}, {6000, 2250, 2.25}}},
      {"no counter", std::nullopt, {{5000, 1500, 1.5}, {5000, 500, 0.5 + 4294967.296}}},
  };
  for (const Case& c : cases) {
    ScriptedClockHost host;
    host.frequency = c.frequency;
    // One state serves all steps of a case, since it remembers the frequency and the wraps.
    // Sharing it between cases would carry the first frequency into the others.
    PreciseTimerState state;
    for (const Step& step : c.steps) {
      host.counts = step.counts;
      host.milliseconds = step.milliseconds;
      EXPECT_NEAR(PreciseTimerSeconds(state, host), step.expected, 1e-9) << c.name;
      // The frequency is asked once; a later change is not seen.
      host.frequency = 1;
    }
    // Holds for the host without a counter too: the empty answer is remembered and not asked for
    // again.
    EXPECT_EQ(host.frequency_queries, 1) << c.name;
  }
}

TEST_F(HostClock, TheTimerElementReadsTheCurrentHost) {
  // Set before the first evaluation, because the timer asks for the frequency only once.
  // Subtracting the start leaves the elapsed time: 12345678 counts at 10000000 a second are
  // 1.2345678 seconds.
  host_.frequency = 10000000;
  host_.counts = 0;
  const double start = test::EvaluateNumberElement(N(892, {}));
  host_.counts = 12345678;
  EXPECT_NEAR(test::EvaluateNumberElement(N(892, {})) - start, 1.2345678, 1e-9);
}

TEST(PreciseTimer, TheMillisecondFallbackCarriesOverTheClocksWrap) {
  PreciseTimerState state;
  struct Step {
    uint32_t milliseconds;
    double expected;
  };
  // A reading below the previous one counts as a wrap, an equal one does not. Going from
  // 4294967000 to 500 adds the first 4294967.296 seconds, the repeated 2500 adds nothing, and
  // going from 2500 to 10 adds the second.
  const Step steps[] = {
      {1000, 1.0},
      {4294967000u, 4294967.0},
      {500, 0.5 + 4294967.296},  // the clock wrapped
      {2500, 2.5 + 4294967.296},
      {2500, 2.5 + 4294967.296},
      {10, 0.01 + 2 * 4294967.296},
  };
  for (const Step& step : steps) {
    EXPECT_NEAR(MillisecondTimerSeconds(state, step.milliseconds), step.expected, 1e-6)
        << step.milliseconds;
  }
}

}  // namespace
}  // namespace kolvo
