// The element routines of the fonts: the program character set, the user
// font name and the installed families.
#include "display/font_cache.h"
#include "display/main_window_bindings.h"

namespace kolvo {
namespace {

using namespace binding_contexts;

void FontCodePageCommand() { SetProgramCodePage(EvaluateNumber()); }

// The number form reads back what the command set: the character set.
double FontCharsetNumber() { return FontCache.program_charset; }

void UserFontCommand() {
  TextValue name;
  EvaluateText(name);
  SetUserFontName(name);
}

void UserFontFunction(TextValue& result) { result = FontCache.user_font_name; }

void FontListFunction(TextValue& result) { result = FontFamilyList(); }

constexpr RoutineBinding kFontBindings[] = {
    {743, kC, FontCodePageCommand, Routine()},
    {743, kN, FontCharsetNumber, Routine()},
    {744, kC, UserFontCommand, Routine()},
    {744, kT, UserFontFunction, Routine()},
    {745, kT, FontListFunction, Routine()},
};

}  // namespace

std::span<const RoutineBinding> FontBindings() { return kFontBindings; }

}  // namespace kolvo
