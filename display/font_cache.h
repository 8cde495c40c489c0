#pragma once
// The font cache: controls and the status bar ask for fonts by description;
// equal descriptions share one font by reference counting, and the 60
// rotating slots are reused once nobody holds their font. Slots 0 to 3 hold
// the four permanent start-up fonts. The host makes the actual fonts.
#include <cstdint>

#include "host/host.h"
#include "values/text_value.h"

namespace kolvo {

constexpr int kFontSlots = 64;
constexpr int kPermanentFonts = 4;
constexpr int32_t kPermanentFontUsers = 0x40000000;
// Tries of the rotation before it gives up and takes the slot it is at.
constexpr int kFontSlotTries = 60;

struct FontDescription {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  bool serif = false;
  bool fixed = false;
  int32_t height = 0;         // pixels; 0 = default
  double width_factor = 0.0;  // 0 = natural width
  double angle = 0.0;         // radians, counter-clockwise
};

struct FontSlot {
  FontDescription description;
  FontHandle font = kNoFont;  // kNoFont: never used
  int32_t charset = DEFAULT_CHARSET;
  TextValue face_name;  // the user font name when made (serif with fixed)
  int32_t users = 0;
};

struct FontCacheState {
  FontSlot slots[kFontSlots];
  FontHandle default_font = kNoFont;
  int32_t program_charset = DEFAULT_CHARSET;
  int32_t system_charset = 0;
  TextValue user_font_name;
  int next_slot = kPermanentFonts;
  bool families_listed = false;
  TextValue families;  // one name per line, CR LF after each
};

extern FontCacheState FontCache;

// The font a description asks for, in the words of a logical font: face,
// width from the face's width coefficient, escapement, weight.
FontRequest FontRequestFor(const FontDescription& description, int32_t charset,
                           const TextValue& user_font_name);

// The four permanent fonts; the system character set comes from start-up.
void CreateFontCache();
// The caller owns one reference; kNoFont only when even the default font is
// missing.
FontHandle GetFont(const FontDescription& description);
void ReleaseFont(FontHandle font);
// Deletes every font (the end of the run).
void DestroyFontCache();

// Program character set of a code page (743).
int32_t CharsetForCodePage(double code_page);
void SetProgramCodePage(double code_page);
// The name with codes up to 32 trimmed at both ends; an empty result keeps
// the old name.
void SetUserFontName(const TextValue& name);
// Enumerated once, then kept.
const TextValue& FontFamilyList();

// The font of the status bar: the plain permanent font.
FontHandle StatusFont();

}  // namespace kolvo
