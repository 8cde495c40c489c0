// The calendar conversions and the precise timer.
#include "base/calendar.h"

#include <cstdint>

#include "base/number_conversion.h"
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

}  // namespace kolvo
