// The text elements: texts made from numbers, dates and times, parts of a
// text, case mapping, concatenation and the program's command line. Every
// routine evaluates its operands in layout order and assigns its result to
// the handle it is given. Evaluating a text operand straight into `result`
// and then editing it is safe: the caller's handle is the routine's own.
#include <cstdint>

#include "base/code.h"
#include "values/program_texts.h"
#include "base/calendar.h"
#include "base/number_conversion.h"
#include "values/number_text.h"
#include "values/text_value.h"
#include "values/value_bindings.h"

namespace kolvo {
namespace {

constexpr CodeType kT = CodeType::kText;

int32_t EvaluateInteger() { return NumberToInt(EvaluateNumber()); }

// ---- fixed texts -------------------------------------------------------

void EmptyText(TextValue& result) { result.ResetToEmpty(); }

void NewLine(TextValue& result) { result = TextValue::FromBytes("\r\n", 2); }

void CommandLine(TextValue& result) { result = ProcessTexts.command_line; }

void ExecutablePath(TextValue& result) { result = ProcessTexts.executable_path; }

void CurrentDirectory(TextValue& result) { result = TextValue::CurrentDirectory(); }

// ---- texts from numbers -----------------------------------------------

void NumberText(TextValue& result) { result = NumberToText(EvaluateNumber()); }

void TwoDigitText(TextValue& result) {
  const int32_t value = EvaluateInteger();
  TextValue text;
  text.AppendTwoDigits(value);  // clamps to 0 .. 99
  result = text;
}

void HexadecimalText(TextValue& result) {
  result = TextValue::Hexadecimal(NumberToBits(EvaluateNumber()));
}

// Only the low byte is the character; a low byte of 0 is no character.
void CharacterText(TextValue& result) {
  result = TextValue::FromCharacter(static_cast<uint8_t>(EvaluateInteger()));
}

// ---- case mapping -----------------------------------------------------

void LowerCaseText(TextValue& result) {
  EvaluateText(result);
  result.LowerCase();
}

void UpperCaseText(TextValue& result) {
  EvaluateText(result);
  result.UpperCase();
}

// ---- parts of a text (parameters: the numbers, then the text) -----------

void LeftText(TextValue& result) {
  const int32_t count = EvaluateInteger();
  TextValue text;
  EvaluateText(text);
  result = text.Left(count);
}

// Delete clamps both ends: a negative count keeps everything, one beyond the
// length leaves nothing.
void SkipText(TextValue& result) {
  const int32_t count = EvaluateInteger();
  EvaluateText(result);
  result.Delete(0, count);
}

void MidText(TextValue& result) {
  const int32_t position = EvaluateInteger();
  const int32_t count = EvaluateInteger();
  TextValue text;
  EvaluateText(text);
  result = text.Mid(position, count);
}

void LineText(TextValue& result) {
  const int32_t line = EvaluateInteger();
  TextValue text;
  EvaluateText(text);
  result = text.Line(line);
}

void BlockText(TextValue& result) {
  const int32_t line1 = EvaluateInteger();
  const int32_t column1 = EvaluateInteger();
  const int32_t line2 = EvaluateInteger();
  const int32_t column2 = EvaluateInteger();
  TextValue text;
  EvaluateText(text);
  result = text.Block(line1, column1, line2, column2);
}

// ---- concatenation ----------------------------------------------------

// List head: p1 = operands - 1, at least 1.
void ConcatenateTexts(TextValue& result) {
  int32_t rest = OwnItem().p1;
  EvaluateText(result);
  TextValue next;
  while (rest-- > 0) {
    EvaluateText(next);
    result.Append(next);
  }
}

void SingleText(TextValue& result) { EvaluateText(result); }

// ---- dates and times --------------------------------------------------

CalendarTime EvaluateCalendar() { return DateTimeToCalendar(EvaluateNumber()); }

// The year last: the first number padded with a space, the second with a zero.
TextValue YearLastDate(int32_t first, int32_t second, int32_t year, uint8_t separator) {
  TextValue text;
  text.AppendTwoDigitsSpaced(first);
  text.AppendCharacter(separator);
  text.AppendTwoDigits(second);
  text.AppendCharacter(separator);
  text.AppendFourDigits(year);
  return text;
}

// " 7.05.2003"
void DateTextDayMonthYear(TextValue& result) {
  const CalendarTime time = EvaluateCalendar();
  result = YearLastDate(time.day, time.month, time.year, '.');
}

// " 5/07/2003"
void DateTextMonthDayYear(TextValue& result) {
  const CalendarTime time = EvaluateCalendar();
  result = YearLastDate(time.month, time.day, time.year, '/');
}

// "2003-05-07"
void DateTextYearMonthDay(TextValue& result) {
  const CalendarTime time = EvaluateCalendar();
  TextValue text;
  text.AppendFourDigits(time.year);
  text.AppendCharacter('-');
  text.AppendTwoDigits(time.month);
  text.AppendCharacter('-');
  text.AppendTwoDigits(time.day);
  result = text;
}

void AppendMinutesSeconds(TextValue& text, const CalendarTime& time) {
  text.AppendCharacter(':');
  text.AppendTwoDigits(time.minute);
  text.AppendCharacter(':');
  text.AppendTwoDigits(time.second);
}

// " 9:05:03"
void TimeText(TextValue& result) {
  const CalendarTime time = EvaluateCalendar();
  TextValue text;
  text.AppendTwoDigitsSpaced(time.hour);
  AppendMinutesSeconds(text, time);
  result = text;
}

// "12:30:00a", " 1:05:00p": hours 0 and 12 both show as 12.
void TimeText12Hour(TextValue& result) {
  const CalendarTime time = EvaluateCalendar();
  const bool afternoon = time.hour >= 12;
  int32_t hour = afternoon ? time.hour - 12 : time.hour;
  if (hour == 0) hour = 12;
  TextValue text;
  text.AppendTwoDigitsSpaced(hour);
  AppendMinutesSeconds(text, time);
  text.AppendCharacter(afternoon ? 'p' : 'a');
  result = text;
}

// ---- command-line parameters ------------------------------------------

constexpr uint8_t kQuote = '"';

// Parameter `index` of the command line: tokens are separated by codes
// 1 .. 32 outside double quotes and end at a 0 byte; token 0 is the
// program's name. Quotes are removed, a doubled quote standing for one.
TextValue CommandLineParameter(const TextValue& line, int32_t index) {
  if (index < 0) return TextValue();
  const uint8_t* bytes = line.Data();
  const int32_t length = line.Length();
  int32_t start = 0;
  int32_t end = 0;
  for (int32_t token = 0;; ++token) {
    int32_t at = end;
    while (at < length && bytes[at] >= 1 && bytes[at] <= 32) ++at;
    start = at;
    // A 0 byte ends the line even inside quotes: nothing is read past it.
    bool quoted = false;
    while (at < length && bytes[at] != 0 && (quoted || bytes[at] > 32)) {
      if (bytes[at] == kQuote) quoted = !quoted;
      ++at;
    }
    end = at;
    if (token == index) break;
    // Past the end (or at a 0 byte) every further token is empty.
    if (end >= length || bytes[end] == 0) return TextValue();
  }

  TextValue result;
  int32_t run = start;  // first byte not yet appended
  for (int32_t at = start; at < end; ++at) {
    if (bytes[at] != kQuote) continue;
    result.AppendBytes(bytes + run, at - run);
    if (at + 1 < end && bytes[at + 1] == kQuote) {
      ++at;  // the second of a pair stays
      run = at;
    } else {
      run = at + 1;
    }
  }
  result.AppendBytes(bytes + run, end - run);
  return result;
}

void CommandLineParameterText(TextValue& result) {
  const int32_t index = EvaluateInteger();
  result = CommandLineParameter(ProcessTexts.command_line, index);
}

constexpr TextRoutine kNone = nullptr;

// Elements that need the keyboard, files, the file manager or windows
// (126, 348, 446, 448, 449, 474 .. 476, 642, 715, 716) are bound by those
// parts of the system.
constexpr RoutineBinding kBindings[] = {
    {244, kT, CommandLine, kNone},
    {277, kT, LeftText, kNone},
    {279, kT, SkipText, kNone},
    {281, kT, MidText, kNone},
    {285, kT, ConcatenateTexts, SingleText},
    {287, kT, NumberText, kNone},
    {289, kT, LowerCaseText, kNone},
    {290, kT, UpperCaseText, kNone},
    {297, kT, CharacterText, kNone},
    {381, kT, LineText, kNone},
    {443, kT, CurrentDirectory, kNone},
    {503, kT, DateTextDayMonthYear, kNone},
    {504, kT, DateTextMonthDayYear, kNone},
    {505, kT, DateTextYearMonthDay, kNone},
    {506, kT, TimeText, kNone},
    {507, kT, TimeText12Hour, kNone},
    {512, kT, TwoDigitText, kNone},
    {513, kT, HexadecimalText, kNone},
    {523, kT, NewLine, kNone},
    {580, kT, CommandLineParameterText, kNone},
    {581, kT, ExecutablePath, kNone},
    {717, kT, EmptyText, kNone},
    {718, kT, EmptyText, kNone},
    {936, kT, BlockText, kNone},
};

}  // namespace

std::span<const RoutineBinding> TextBindings() { return kBindings; }

}  // namespace kolvo
