/*
 * These tests check the font cache through a fake host that hands out numbered fonts and records
 * each creation request and deletion. The fixture installs that host, resets the global FontCache
 * and builds the permanent fonts, so a test starts with four requests already recorded. Tests then
 * ask for fonts and compare handles, slots, user counts and the recorded requests. The width,
 * angle and face calculation is tested on its own, without host or cache.
 */
#include "display/font_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

#include "base/memory_manager.h"
#include "program/startup.h"
#include "host/headless/headless_host.h"
#include "tests/support/value_environments.h"
#include "values/empty_values.h"

namespace kolvo {
namespace {

// Registered during static initialization, before the tests run; GoogleTest takes ownership of the
// environment object.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::EmptyValuesEnvironment);

TextValue Text(const char* s) { return TextValue::FromString(s); }

// Makes every font as a new number and remembers what it was asked.
class FontHost : public HeadlessHost {
 public:
  // A request is recorded even when it then fails, so the length of requests counts attempts, not
  // fonts made.
  FontHandle CreateFont(const FontRequest& request) override {
    requests.push_back(request);
    if (failures > 0) {
      --failures;
      return kNoFont;
    }
    return ++last;
  }
  void DeleteFont(FontHandle font) override { deleted.push_back(font); }
  std::vector<std::string> FontFamilies() override { return families; }
  bool Deleted(FontHandle font) const {
    return std::find(deleted.begin(), deleted.end(), font) != deleted.end();
  }

  std::vector<FontRequest> requests;
  // Repeats are kept, which lets a test notice a font that was deleted twice.
  std::vector<FontHandle> deleted;
  std::vector<std::string> families = {"Arial", "DejaVu Sans"};
  // Number of coming CreateFont calls that fail; each failure counts it down, after which fonts
  // succeed again.
  int failures = 0;
  FontHandle last = 100;
};

class FontCacheTest : public ::testing::Test {
 protected:
  // The host has to be current before CreateFontCache, which asks it for the permanent fonts.
  void SetUp() override {
    SetCurrentHost(&host_);
    FontCache = FontCacheState{};
    Startup.system_charset = 0;
    CreateFontCache();
  }
  void TearDown() override {
    FontCache = FontCacheState{};
    // host_ dies with the fixture, so the global pointer must not outlive this test.
    SetCurrentHost(nullptr);
  }
  FontHost host_;
};

TEST_F(FontCacheTest, StartsWithTheFourPermanentFonts) {
  struct Expected {
    const char* face;
    int32_t height, width, weight;
  };
  // The default font (slot 2) is made first.
  const Expected expected[] = {
      {"Arial", 16, 6, FW_BOLD},
      {"Arial", 14, 5, FW_NORMAL},
      {"Courier New", 13, 10, FW_NORMAL},
      {"Courier New", 16, 8, FW_BOLD},
  };
  // Requests are in creation order, not slot order: requests[0] belongs to slot 2.
  ASSERT_EQ(host_.requests.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(host_.requests[i].face, expected[i].face) << i;
    EXPECT_EQ(host_.requests[i].height, expected[i].height) << i;
    EXPECT_EQ(host_.requests[i].width, expected[i].width) << i;
    EXPECT_EQ(host_.requests[i].weight, expected[i].weight) << i;
    EXPECT_EQ(host_.requests[i].charset, DEFAULT_CHARSET) << i;
  }
  EXPECT_EQ(FontCache.default_font, FontCache.slots[2].font);
  // Height 0 without flags is the permanent plain Arial; bold is the default font.
  EXPECT_EQ(GetFont(FontDescription{}), FontCache.slots[0].font);
  EXPECT_EQ(GetFont(FontDescription{.bold = true}), FontCache.default_font);
  // The count is still four, so both lookups above were answered from permanent slots without
  // asking the host.
  EXPECT_EQ(host_.requests.size(), 4u);
  EXPECT_EQ(StatusFont(), FontCache.slots[0].font);
}

TEST_F(FontCacheTest, MissingDefaultFontFallsBackForTheOthers) {
  FontCache = FontCacheState{};
  // The first failure makes the system font the default, the second makes slot 0 share that
  // default, and the third request succeeds, so slot 1 gets a font of its own.
  host_.failures = 2;  // the default font and the plain one
  CreateFontCache();
  EXPECT_EQ(FontCache.default_font, host_.SystemFont());
  EXPECT_EQ(FontCache.slots[0].font, FontCache.default_font);
  EXPECT_NE(FontCache.slots[1].font, kNoFont);
}

struct RequestCase {
  FontDescription description;
  const char* face;
  int32_t height, width, escapement, weight;
};

TEST(FontRequestForTest, FaceWidthAndAngleFollowTheDescription) {
  const double pi = std::numbers::pi;
  // Widths are rounded to nearest, not cut off: serif fixed gives 0.6 x 10 - 0.1 = 5.9, so 6,
  // while bold sans gives 0.4 x 1.06 x 2 x 30 - 0.1 = 25.34, so 25. An angle of 3 pi is 5400
  // tenths, and 5400 modulo 3600 leaves 1800.
  const RequestCase cases[] = {
      // Bold serif, natural width.
      {{.bold = true, .serif = true, .height = 20}, "Times New Roman", 20, 0, 0, FW_BOLD},
      // Height 0 is 16; 0.4 x 16 - 0.1 = 6.3.
      {{.width_factor = 1.0}, "Arial", 16, 6, 0, FW_NORMAL},
      // Bold sans: 0.4 x 1.06; negative heights and factors count as positive.
      {{.bold = true, .height = -30, .width_factor = -2.0}, "Arial", 30, 25, 0, FW_BOLD},
      // Fixed italic bold: 0.58 x 0.9 x 0.9 x 20 - 0.1 = 9.296.
      {{.bold = true, .italic = true, .fixed = true, .height = 20, .width_factor = 1.0},
       "Courier New", 20, 9, 0, FW_BOLD},
      {{.serif = true, .height = 10, .width_factor = 1.0}, "Times New Roman", 10, 4, 0,
       FW_NORMAL},
      // Angles in tenths of a degree, remainder of 3600 with the sign kept.
      {{.angle = pi / 2}, "Arial", 16, 0, 900, FW_NORMAL},
      {{.angle = -pi / 2}, "Arial", 16, 0, -900, FW_NORMAL},
      {{.angle = 3 * pi}, "Arial", 16, 0, 1800, FW_NORMAL},
      // Serif and fixed: the user font name, 0.6.
      {{.serif = true, .fixed = true, .height = 10, .width_factor = 1.0}, "Lucida", 10, 6, 0,
       FW_NORMAL},
  };
  for (const RequestCase& c : cases) {
    const FontRequest r = FontRequestFor(c.description, 238, Text("Lucida"));
    EXPECT_EQ(r.face, c.face);
    EXPECT_EQ(r.height, c.height) << c.face;
    EXPECT_EQ(r.width, c.width) << c.face << " " << c.height;
    EXPECT_EQ(r.escapement, c.escapement) << c.face;
    EXPECT_EQ(r.orientation, c.escapement) << c.face;
    EXPECT_EQ(r.weight, c.weight) << c.face;
    EXPECT_EQ(r.charset, 238);
  }
}

TEST_F(FontCacheTest, EqualDescriptionsShareAFontUntilBothReleaseIt) {
  const FontDescription shared{.italic = true, .height = 20};
  const FontHandle a = GetFont(shared);
  EXPECT_EQ(GetFont(shared), a);
  EXPECT_EQ(FontCache.slots[4].font, a);
  EXPECT_EQ(FontCache.slots[4].users, 2);

  // Fill slots 5..63 and let them go again.
  std::vector<FontHandle> others;
  // These 59 fonts are not italic, so even height 20 does not match the shared font and each takes
  // a slot of its own.
  for (int32_t h = 1; h <= 59; ++h) others.push_back(GetFont(FontDescription{.height = h}));
  for (FontHandle f : others) ReleaseFont(f);
  ReleaseFont(a);

  // The rotation comes back to slot 4, which is still held: slot 5 is reused.
  const FontHandle next = GetFont(FontDescription{.height = 99});
  EXPECT_EQ(FontCache.slots[4].font, a);
  EXPECT_EQ(FontCache.slots[5].font, next);
  EXPECT_TRUE(host_.Deleted(others[0]));
  EXPECT_FALSE(host_.Deleted(a));

  // Once the last user let go, slot 4 can be taken too.
  ReleaseFont(a);
  // These 58 new heights fill slots 6 to 63. The released font in slot 4 survives until the
  // rotation reaches it, because release only lowers the user count; deletion comes with reuse.
  // Height 500 then takes slot 4 and leaves next_slot at 5.
  for (int32_t h = 100; h < 158; ++h) GetFont(FontDescription{.height = h});
  EXPECT_FALSE(host_.Deleted(a));
  GetFont(FontDescription{.height = 500});
  EXPECT_TRUE(host_.Deleted(a));
  EXPECT_EQ(FontCache.next_slot, 5);
}

TEST_F(FontCacheTest, AllRotatingSlotsHeldKeepsEveryHeldFont) {
  // Sixty heights occupy slots 4 to 63 with one user each, so the next request finds no slot it
  // may reuse.
  for (int32_t h = 1; h <= 60; ++h) GetFont(FontDescription{.height = h});
  const FontHandle extra = GetFont(FontDescription{.height = 61});
  EXPECT_NE(extra, kNoFont);
  EXPECT_TRUE(host_.deleted.empty());
  for (int i = 4; i < kFontSlots; ++i) EXPECT_EQ(FontCache.slots[i].users, 1) << i;
}

TEST_F(FontCacheTest, FailedFontsRetryWithTheDefaultCharsetThenTakeTheDefault) {
  SetProgramCodePage(1251);
  host_.failures = 1;
  const FontHandle f = GetFont(FontDescription{.height = 22});
  // Four requests come from SetUp; the fifth fails with charset 204 and the sixth repeats it with
  // the default charset.
  ASSERT_EQ(host_.requests.size(), 6u);
  EXPECT_EQ(host_.requests[4].charset, 204);
  EXPECT_EQ(host_.requests[5].charset, DEFAULT_CHARSET);
  EXPECT_NE(f, kNoFont);

  // Both the first try and the retry fail, which leaves only the default font to return.
  host_.failures = 2;
  EXPECT_EQ(GetFont(FontDescription{.height = 23}), FontCache.default_font);
  // Two slots hold the default font now; it is deleted once, at the end.
  const FontHandle default_font = FontCache.default_font;
  DestroyFontCache();
  EXPECT_EQ(std::count(host_.deleted.begin(), host_.deleted.end(), default_font), 1);
  EXPECT_TRUE(host_.Deleted(f));
}

TEST_F(FontCacheTest, ProgramCharsetFollowsTheCodePageUnlessItIsTheSystems) {
  // Pages without an entry, such as 437 or a negative number, give 1, and 1250.4 counts as 1250.
  const std::pair<double, int32_t> table[] = {
      {1250, 238}, {1251, 204}, {1252, 0}, {1253, 161}, {1254, 162}, {1255, 1},
      {1256, 178}, {1257, 186}, {437, 1},  {-1250, 1},  {1250.4, 238},
  };
  for (const auto& [page, charset] : table) EXPECT_EQ(CharsetForCodePage(page), charset) << page;

  Startup.system_charset = 204;
  FontCache = FontCacheState{};
  CreateFontCache();
  SetProgramCodePage(1251);  // the system's own: fonts keep the default set
  GetFont(FontDescription{.height = 30});
  EXPECT_EQ(host_.requests.back().charset, DEFAULT_CHARSET);
  SetProgramCodePage(1250);
  // The same description leads to a new request here, so a font made under the previous charset is
  // not reused.
  GetFont(FontDescription{.height = 30});
  EXPECT_EQ(host_.requests.back().charset, 238);
}

TEST_F(FontCacheTest, SerifFixedFontsMatchOnlyTheSameUserFontName) {
  const FontDescription d{.serif = true, .fixed = true, .height = 12};
  // Blanks and tabs at both ends are trimmed before the name is stored.
  SetUserFontName(Text("  Lucida Console \t"));
  EXPECT_EQ(std::string(FontCache.user_font_name.CStr()), "Lucida Console");
  const FontHandle lucida = GetFont(d);
  EXPECT_EQ(host_.requests.back().face, "Lucida Console");
  SetUserFontName(Text("   "));  // blank: the name stays
  EXPECT_EQ(GetFont(d), lucida);
  SetUserFontName(Text("Monaco"));
  // The Lucida Console font is still cached and the description is equal, yet the changed user
  // name prevents a match.
  EXPECT_NE(GetFont(d), lucida);
  EXPECT_EQ(host_.requests.back().face, "Monaco");
}

TEST_F(FontCacheTest, FamilyListIsMadeOnce) {
  // Each family is followed by a line break, the last one too. The second call returns the same
  // text although the host now has another family.
  EXPECT_EQ(std::string(FontFamilyList().CStr()), "Arial\r\nDejaVu Sans\r\n");
  host_.families.push_back("Installed Later");
  EXPECT_EQ(std::string(FontFamilyList().CStr()), "Arial\r\nDejaVu Sans\r\n");
}

}  // namespace
}  // namespace kolvo
