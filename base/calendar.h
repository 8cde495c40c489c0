#pragma once
// Dates and times as numbers: a DateTimeValue counts seconds, with fraction,
// since 1601-01-01 00:00:00 (the epoch of the platform's 64-bit file time in
// 100-nanosecond units). The calendar is the proleptic Gregorian one. The date
// texts use the same broken-down time.
#include <cstdint>

namespace kolvo {

class Host;

struct CalendarTime {
  int32_t year = 1601;
  int32_t month = 1;        // 1..12
  int32_t day_of_week = 1;  // 0 = Sunday; 1601-01-01 was a Monday
  int32_t day = 1;          // 1..31
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t millisecond = 0;
};

constexpr int64_t kFileTimeUnitsPerSecond = 10000000;

// The file time of a calendar moment (the day of the week is ignored); false
// when the moment does not exist (30 February, hour 24, a year outside
// 1601..30827).
bool CalendarToFileTime(const CalendarTime& time, int64_t& file_time);

// The calendar moment of a file time; negative file times read as 0.
CalendarTime FileTimeToCalendar(int64_t file_time);

inline double FileTimeToDateTime(int64_t file_time) { return static_cast<double>(file_time) * 1e-7; }

// Through the file-time conversion: negative values decompose as 1601-01-01.
CalendarTime DateTimeToCalendar(double value);

// The composition element's rule: each part clamped to its range (year
// 1601..9999), a day of 31 meaning the last day of the month, any other
// impossible date giving 0.
double ComposeDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                       int32_t second, int32_t millisecond);

// The precise timer's fallback on the millisecond clock, which wraps after
// 2^32 ms: the wrap offset grows so that the result never decreases.
struct PreciseTimerState {
  bool tried = false;
  bool usable = false;
  double frequency = 0;
  double wrap_offset = 0;
  double last = 0;
};
double MillisecondTimerSeconds(PreciseTimerState& state, uint32_t milliseconds);

// The precise timer on `host`'s clocks: the performance counter when its
// frequency, asked once, is above 1000 counts a second and the counter can be
// read; else the millisecond counter.
double PreciseTimerSeconds(PreciseTimerState& state, Host& host);

}  // namespace kolvo
