// Date and time routines.
#include <cstdint>
#include <optional>

#include "base/calendar.h"
#include "base/code.h"
#include "functions/function_bindings.h"
#include "base/number_conversion.h"
#include "host/host.h"

namespace kolvo {

namespace {

using namespace binding_contexts;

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
