/*
 * Hands out fonts by description and keeps them in a fixed table of slots with user counts, so
 * that equal requests share one handle. The first slots hold permanent fonts and the rest are
 * reused in rotation once nobody uses them. CreateFontCache has to run before GetFont, which
 * relies on the default font and the rotation start it sets. A user gives a font back through
 * ReleaseFont, which only lowers a count; deletion happens when a slot is reused or in
 * DestroyFontCache. The program's charset and user font name are shared state that affects later
 * requests, not fonts already made.
 */
#include "display/font_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include "base/language.h"
#include "base/startup_state.h"
#include "base/number_conversion.h"
#include "host/code_page.h"

namespace kolvo {

FontCacheState FontCache;

namespace {

// The weight is taken from `bold`, while lookups compare `description.bold`, so the two must agree
// in each row.
struct PermanentFont {
  FontDescription description;
  const char* face;
  int32_t height;
  int32_t width;
  bool bold;
};

// Slot 2's font is also the default font, so it is made first.
constexpr PermanentFont kPermanentFontList[kPermanentFonts] = {
    {{}, "Arial", 14, 5, false},
    {{.fixed = true}, "Courier New", 13, 10, false},
    {{.bold = true}, "Arial", 16, 6, true},
    {{.bold = true, .fixed = true}, "Courier New", 16, 8, true},
};
constexpr int kDefaultFontSlot = 2;

// Heights are compared with their sign, so both sides must already be absolute, as GetFont makes
// them. Charset and face name are not part of the description and are checked by GetFont itself.
bool SameDescription(const FontDescription& a, const FontDescription& b) {
  return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
         a.strike_out == b.strike_out && a.serif == b.serif && a.fixed == b.fixed &&
         a.height == b.height && a.width_factor == b.width_factor && a.angle == b.angle;
}

// Takes height and width from the table as they stand, without the width factors of
// FontRequestFor.
FontHandle MakePermanentFont(const PermanentFont& spec) {
  FontRequest request;
  request.face = spec.face;
  request.height = spec.height;
  request.width = spec.width;
  request.weight = spec.bold ? FW_BOLD : FW_NORMAL;
  request.charset = DEFAULT_CHARSET;
  return CurrentHost().CreateFont(request);
}

// Wraps from the last slot to the first one after the permanent fonts, so the rotation never lands
// on a permanent slot.
int NextRotatingSlot(int slot) { return slot >= kFontSlots - 1 ? kPermanentFonts : slot + 1; }

// Whether any slot other than `except` holds this font.
bool FontHeldElsewhere(FontHandle font, int except) {
  for (int i = 0; i < kFontSlots; ++i) {
    if (i != except && FontCache.slots[i].font == font) return true;
  }
  return false;
}

}  // namespace

FontRequest FontRequestFor(const FontDescription& d, int32_t charset,
                           const TextValue& user_font_name) {
  FontRequest request;
  double k = 0.0;
  // Serif and fixed together don't describe a real style here: the pair selects the font named by
  // the user. The name is held in the program's code page and the host wants UTF-8.
  if (d.serif && d.fixed) {
    request.face = CodePageToUtf8(
        std::string_view(user_font_name.CStr(), static_cast<size_t>(user_font_name.Length())),
        Language.code_page);
    k = 0.6;
  } else if (d.fixed) {
    request.face = "Courier New";
    k = 0.58;
  } else if (d.serif) {
    request.face = "Times New Roman";
    k = 0.37;
  } else {
    request.face = "Arial";
    k = 0.4;
  }
  // k is the character width as a share of the height, adjusted for style. Bold italic Courier New
  // gets 0.58 x 0.9 x 0.9 = 0.4698, while bold Arial gets 0.4 x 1.06 = 0.424.
  if (d.fixed) {
    if (d.italic) k *= 0.9;
    if (d.bold) k *= 0.9;
  } else if (d.bold) {
    k *= 1.06;
  }
  const int32_t height = d.height == 0 ? 16 : std::abs(d.height);
  request.height = height;
  // Plain Arial of height 0 is taken as 16 high; with a width factor of 1 that gives 0.4 x 16 -
  // 0.1 = 6.3 before the conversion to an integer.
  request.width = NumberToInt(k * std::fabs(d.width_factor) * height - 0.1);
  // Radians to tenths of a degree, within one turn: pi / 2 gives 900, and 5 pi / 2 gives 4500,
  // reduced to 900. A negative angle keeps its sign.
  const int32_t tenths = NumberToInt(d.angle / std::numbers::pi * 1800.0) % 3600;
  request.escapement = tenths;
  request.orientation = tenths;
  request.weight = d.bold ? FW_BOLD : FW_NORMAL;
  request.italic = d.italic;
  request.underline = d.underline;
  request.strike_out = d.strike_out;
  request.charset = charset;
  return request;
}

void CreateFontCache() {
  Host& host = CurrentHost();
  FontCacheState& cache = FontCache;
  cache.system_charset = static_cast<int32_t>(Startup.system_charset);
  cache.default_font = MakePermanentFont(kPermanentFontList[kDefaultFontSlot]);
  // The default font stands in for any font that can't be made, so the host's system font backs it
  // up in turn.
  if (cache.default_font == kNoFont) cache.default_font = host.SystemFont();
  for (int i = 0; i < kPermanentFonts; ++i) {
    FontSlot& slot = cache.slots[i];
    slot.description = kPermanentFontList[i].description;
    slot.charset = DEFAULT_CHARSET;
    slot.users = kPermanentFontUsers;
    if (i == kDefaultFontSlot) {
      slot.font = cache.default_font;
      continue;
    }
    slot.font = MakePermanentFont(kPermanentFontList[i]);
    if (slot.font == kNoFont) slot.font = cache.default_font;
  }
  cache.next_slot = kPermanentFonts;
}

FontHandle GetFont(const FontDescription& wanted) {
  Host& host = CurrentHost();
  FontCacheState& cache = FontCache;
  FontDescription d = wanted;
  d.height = std::abs(d.height);
  // A program charset equal to the system's is replaced by DEFAULT_CHARSET, the value the
  // permanent slots carry; otherwise those slots could not match.
  const int32_t charset =
      cache.program_charset == cache.system_charset ? DEFAULT_CHARSET : cache.program_charset;

  // The search may stop at the first empty slot because slots are filled in ascending order and
  // are emptied only when the whole cache is destroyed.
  for (int i = 0; i < kFontSlots && cache.slots[i].font != kNoFont; ++i) {
    FontSlot& slot = cache.slots[i];
    if (!SameDescription(slot.description, d) || slot.charset != charset) continue;
    // The face name matters only for the user-named font; for the other styles a changed name must
    // not prevent a match.
    if (d.serif && d.fixed && !(slot.face_name == cache.user_font_name)) continue;
    ++slot.users;
    return slot.font;
  }

  FontRequest request = FontRequestFor(d, charset, cache.user_font_name);
  FontHandle font = host.CreateFont(request);
  if (font == kNoFont) {
    // Second attempt with the charset and matching hints relaxed, keeping face, size and style.
    // The slot still records the charset that was asked for, so the next equal request finds it.
    request.charset = DEFAULT_CHARSET;
    request.out_precision = request.clip_precision = request.quality = 0;
    request.pitch_and_family = 0;
    font = host.CreateFont(request);
  }
  if (font == kNoFont) font = cache.default_font;
  if (font == kNoFont) return kNoFont;

  int index = cache.next_slot;
  int tries = 0;
  // Starts after the slot filled last, so idle fonts are replaced in turn and a recently made one
  // stays available longest.
  while (cache.slots[index].users > 0 && tries < kFontSlotTries) {
    index = NextRotatingSlot(index);
    ++tries;
  }
  // Every rotating slot is held: the font goes out without a slot rather
  // than taking one whose font a control still uses.
  if (cache.slots[index].users > 0) return font;
  FontSlot& slot = cache.slots[index];
  // The old handle is deleted only if this slot is its last holder. The default font is excluded
  // because it also serves as the fallback for failed requests.
  if (slot.font != kNoFont && slot.font != cache.default_font &&
      !FontHeldElsewhere(slot.font, index)) {
    host.DeleteFont(slot.font);
  }
  slot.description = d;
  slot.font = font;
  slot.charset = charset;
  slot.face_name = cache.user_font_name;
  slot.users = 1;
  cache.next_slot = NextRotatingSlot(index);
  return font;
}

// A font whose count falls to zero stays in its slot, so a later GetFont can match it again
// without creating it.
void ReleaseFont(FontHandle font) {
  for (int i = 0; i < kFontSlots && FontCache.slots[i].font != kNoFont; ++i) {
    FontSlot& slot = FontCache.slots[i];
    if (slot.font == font && slot.users > 0) {
      --slot.users;
      return;
    }
  }
}

void DestroyFontCache() {
  Host& host = CurrentHost();
  FontCacheState& cache = FontCache;
  for (int i = 0; i < kFontSlots; ++i) {
    FontSlot& slot = cache.slots[i];
    slot.face_name.ResetToEmpty();
    // Each slot is cleared before the next is examined, so a shared handle is deleted once: if
    // slots 5 and 8 hold it, slot 5 leaves it alone and slot 8, by then the last holder, deletes
    // it.
    if (slot.font != kNoFont && slot.font != cache.default_font &&
        !FontHeldElsewhere(slot.font, i)) {
      host.DeleteFont(slot.font);
    }
    slot = FontSlot{};
  }
  // The default font was spared in the loop and goes last, unless it is the host's own system
  // font, which was not created here.
  if (cache.default_font != kNoFont && cache.default_font != host.SystemFont()) {
    host.DeleteFont(cache.default_font);
  }
  cache = FontCacheState{};
}

int32_t CharsetForCodePage(double code_page) {
  // Negative code pages become 0 first; the cast to unsigned would turn them into huge numbers.
  return CharsetOfCodePage(static_cast<uint32_t>(std::max(NumberToInt(code_page), 0)));
}

void SetProgramCodePage(double code_page) { FontCache.program_charset = CharsetForCodePage(code_page); }

void SetUserFontName(const TextValue& name) {
  TextValue trimmed = name;
  trimmed.TrimRight();
  trimmed.TrimLeft();
  // A blank name leaves the earlier user font in force.
  if (trimmed.IsEmpty()) return;
  FontCache.user_font_name = trimmed;
}

// The list is built on the first call and kept until the cache is destroyed. Each name, the last
// included, ends with a line break. The reference points into the cache, so its content is lost
// when DestroyFontCache resets the state.
const TextValue& FontFamilyList() {
  FontCacheState& cache = FontCache;
  if (cache.families_listed) return cache.families;
  cache.families_listed = true;
  std::string list;
  for (const std::string& name : CurrentHost().FontFamilies()) {
    list += Utf8ToCodePage(name, Language.code_page);
    list += "\r\n";
  }
  cache.families = TextValue::FromBytes(list.data(), static_cast<int32_t>(list.size()));
  return cache.families;
}

// Counts no user, so the caller must not pass this handle to ReleaseFont.
FontHandle StatusFont() { return FontCache.slots[0].font; }

}  // namespace kolvo
