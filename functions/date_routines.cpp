// Date and time routines and the calendar conversions behind them.
#include "functions/date_routines.h"

#include <cstdint>
#include <optional>

#include "core/code.h"
#include "functions/function_bindings.h"
#include "functions/number_conversion.h"
#include "host/host.h"

namespace kolvo {

namespace {

constexpr int64_t kUnitsPerMillisecond = 10000;
constexpr int64_t kUnitsPerDay = 86400 * kFileTimeUnitsPerSecond;
constexpr int32_t kLastFileTimeYear = 30827;

// Days from 1970-01-01 of a proleptic Gregorian date (month 1..12), by eras of
// 400 years so that no table is needed.
constexpr int64_t DaysFromCivil(int64_t year, int32_t month, int32_t day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

constexpr int64_t kEpochDays = DaysFromCivil(1601, 1, 1);

bool IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t DaysInMonth(int32_t year, int32_t month) {
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
  return value < low ? low : value > high ? high : value;
}

}  // namespace

bool CalendarToFileTime(const CalendarTime& time, int64_t& file_time) {
  if (time.year < 1601 || time.year > kLastFileTimeYear) return false;
  if (time.month < 1 || time.month > 12) return false;
  if (time.day < 1 || time.day > DaysInMonth(time.year, time.month)) return false;
  if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59) return false;
  if (time.second < 0 || time.second > 59 || time.millisecond < 0 || time.millisecond > 999)
    return false;
  const int64_t days = DaysFromCivil(time.year, time.month, time.day) - kEpochDays;
  const int64_t milliseconds =
      ((days * 24 + time.hour) * 60 + time.minute) * 60000 + time.second * 1000 + time.millisecond;
  file_time = milliseconds * kUnitsPerMillisecond;
  return true;
}

CalendarTime FileTimeToCalendar(int64_t file_time) {
  if (file_time < 0) file_time = 0;
  const int64_t days = file_time / kUnitsPerDay;
  const int64_t milliseconds_of_day = file_time % kUnitsPerDay / kUnitsPerMillisecond;
  CalendarTime time;
  time.day_of_week = static_cast<int32_t>((days + 1) % 7);  // day 0 was a Monday
  time.hour = static_cast<int32_t>(milliseconds_of_day / 3600000);
  time.minute = static_cast<int32_t>(milliseconds_of_day / 60000 % 60);
  time.second = static_cast<int32_t>(milliseconds_of_day / 1000 % 60);
  time.millisecond = static_cast<int32_t>(milliseconds_of_day % 1000);
  // The inverse of DaysFromCivil, on days from 1970-01-01 shifted to 0000-03-01.
  const int64_t z = days + kEpochDays + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t day_of_era = z - era * 146097;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t shifted_month = (5 * day_of_year + 2) / 153;
  time.day = static_cast<int32_t>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  time.month = static_cast<int32_t>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  time.year = static_cast<int32_t>(year_of_era + era * 400 + (time.month <= 2 ? 1 : 0));
  return time;
}

CalendarTime DateTimeToCalendar(double value) { return FileTimeToCalendar(NumberToFileTime(value)); }

double ComposeDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                       int32_t second, int32_t millisecond) {
  CalendarTime time;
  time.year = Clamp(year, 1601, 9999);
  time.month = Clamp(month, 1, 12);
  time.day = Clamp(day, 1, 31);
  time.hour = Clamp(hour, 0, 23);
  time.minute = Clamp(minute, 0, 59);
  time.second = Clamp(second, 0, 59);
  time.millisecond = Clamp(millisecond, 0, 999);
  int64_t file_time = 0;
  if (CalendarToFileTime(time, file_time)) return FileTimeToDateTime(file_time);
  // 31 stands for the last day of the month; other impossible days give 0.
  if (time.day != 31) return 0.0;
  for (int32_t last = 30; last >= 28; --last) {
    time.day = last;
    if (CalendarToFileTime(time, file_time)) return FileTimeToDateTime(file_time);
  }
  return 0.0;
}

double MillisecondTimerSeconds(PreciseTimerState& state, uint32_t milliseconds) {
  constexpr double kWrap = 4294967.296;  // 2^32 ms in seconds
  double t = milliseconds * 0.001 + state.wrap_offset;
  while (t < state.last) {
    state.wrap_offset += kWrap;
    t += kWrap;
  }
  state.last = t;
  return t;
}

double PreciseTimerSeconds(PreciseTimerState& state, Host& host) {
  if (!state.tried) {
    state.tried = true;
    const std::optional<int64_t> frequency = host.PerformanceFrequency();
    state.usable = frequency.has_value() && *frequency > 1000;
    state.frequency = state.usable ? static_cast<double>(*frequency) : 0;
  }
  if (state.usable) {
    const std::optional<int64_t> counts = host.PerformanceCounter();
    if (counts.has_value()) return static_cast<double>(*counts) / state.frequency;
  }
  return MillisecondTimerSeconds(state, host.MillisecondCounter());
}

namespace {

constexpr CodeType kC = CodeType::kCommand;
constexpr CodeType kN = CodeType::kNumber;

double LocalDateTimeNow() {
  const LocalTime now = CurrentHost().LocalTimeNow();
  CalendarTime time;
  time.year = now.year;
  time.month = now.month;
  time.day = now.day;
  time.hour = now.hour;
  time.minute = now.minute;
  time.second = now.second;
  time.millisecond = now.millisecond;
  int64_t file_time = 0;
  return CalendarToFileTime(time, file_time) ? FileTimeToDateTime(file_time) : 0.0;
}

// Setting the system clock is refused: the operand is evaluated and nothing
// else happens, as when the platform denies the change.
void SetLocalDateTime() { EvaluateNumber(); }

// The present zone offset applies to every date, so the two conversions
// undo each other.
double LocalToUniversal() {
  const int64_t file_time = NumberToFileTime(EvaluateNumber());
  const int64_t offset = CurrentHost().LocalTimeOffsetSeconds();
  return FileTimeToDateTime(file_time - offset * kFileTimeUnitsPerSecond);
}

double UniversalToLocal() {
  const int64_t file_time = NumberToFileTime(EvaluateNumber());
  const int64_t offset = CurrentHost().LocalTimeOffsetSeconds();
  return FileTimeToDateTime(file_time + offset * kFileTimeUnitsPerSecond);
}

// Parameters year, month, day, hour, minute, second, millisecond.
double ComposeRoutine() {
  int32_t parts[7];
  for (int32_t& part : parts) part = NumberToInt(EvaluateNumber());
  return ComposeDateTime(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6]);
}

template <int32_t CalendarTime::*Field>
double PartRoutine() {
  return DateTimeToCalendar(EvaluateNumber()).*Field;
}

PreciseTimerState precise_timer;

// Seconds from an arbitrary origin; only differences mean anything.
double PreciseTimerRoutine() { return PreciseTimerSeconds(precise_timer, CurrentHost()); }

constexpr NumberRoutine kNone = nullptr;

constexpr RoutineBinding kBindings[] = {
    {484, kC, SetLocalDateTime, CommandRoutine{nullptr}},
    {484, kN, LocalDateTimeNow, kNone},
    {485, kN, LocalToUniversal, kNone},
    {486, kN, UniversalToLocal, kNone},
    {487, kN, ComposeRoutine, kNone},
    {495, kN, PartRoutine<&CalendarTime::year>, kNone},
    {496, kN, PartRoutine<&CalendarTime::month>, kNone},
    {497, kN, PartRoutine<&CalendarTime::day>, kNone},
    {498, kN, PartRoutine<&CalendarTime::day_of_week>, kNone},
    {499, kN, PartRoutine<&CalendarTime::hour>, kNone},
    {500, kN, PartRoutine<&CalendarTime::minute>, kNone},
    {501, kN, PartRoutine<&CalendarTime::second>, kNone},
    {502, kN, PartRoutine<&CalendarTime::millisecond>, kNone},
    {892, kN, PreciseTimerRoutine, kNone},
};

}  // namespace

std::span<const RoutineBinding> DateFunctionBindings() { return kBindings; }

}  // namespace kolvo
