#include "system/dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/printing.h"

namespace kolvo {
namespace {

TEST(MessageBoxStyleTest, ButtonsIconsAndTheDefaultButton) {
  struct Case {
    int32_t icon, buttons, default_button;
    uint32_t style;
  };
  const Case cases[] = {
      {0, 0, 1, 0x000},  {1, 1, 2, 0x111},   {2, 2, 3, 0x222},  {3, 3, 1, 0x033},
      {4, 4, 3, 0x144},  // Yes and No: the third button is the second
      {5, 5, 0, 0x005},  // below 1: the first
      {9, 6, 5, 0x000},  // unknown icon and buttons: none and OK
      {-1, -1, 2, 0x000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageBoxStyle(c.icon, c.buttons, c.default_button), c.style)
        << c.icon << " " << c.buttons << " " << c.default_button;
  }
  EXPECT_EQ(CaptionBeforeCr("Title\r\nmore"), "Title");
  EXPECT_EQ(CaptionBeforeCr("Title"), "Title");
}

TEST(FileDialogSetupTest, TheInitialFileSplitsIntoDirectoryNameAndExtension) {
  struct Case {
    const char* initial;
    const char* directory;
    const char* name;
    const char* extension;
  };
  const Case cases[] = {
      {"  C:\\data\\report.txt ", "C:\\data", "report", "txt"},
      {"C:\\report.txt", "C:\\", "report", "txt"},
      {"\\report.txt", "\\", "report", "txt"},
      {"D:scores.dat", "D:", "scores", "dat"},
      {"notes.tar.gz", "", "notes", "tar.gz"},
      {"C:\\pictures\\*.bmp", "C:\\pictures", "*", "bmp"},
      {"C:\\pictures\\report.*", "C:\\pictures", "report", ""},  // a star: no extension
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    const FileDialogSetup setup = SetUpFileDialog(c.initial, "", "", "All files");
    EXPECT_EQ(setup.directory, c.directory) << c.initial;
    EXPECT_EQ(setup.file_name, c.name) << c.initial;
    EXPECT_EQ(setup.default_extension, c.extension) << c.initial;
  }
}

TEST(FileDialogSetupTest, FiltersDefaultsAndTheSelectedFilter) {
  // Empty parameters: one filter for everything, in the language's words.
  FileDialogSetup setup = SetUpFileDialog("", "", "", "Alle Dateien");
  ASSERT_EQ(setup.filters.size(), 1u);
  EXPECT_EQ(setup.filters[0].first, "Alle Dateien (*.*)");
  EXPECT_EQ(setup.filters[0].second, "*.*");
  EXPECT_EQ(setup.default_extension, "");
  EXPECT_EQ(setup.selected_filter, -1);

  // Names and patterns by line; spaces and outer ";" go; the first filter
  // with a plain first extension gives the default extension.
  setup = SetUpFileDialog("", " Everything \r\nPictures\r\nTexts",
                          "*.*\r\n ;*.bmp; *.png;\r\n*.txt", "All files");
  ASSERT_EQ(setup.filters.size(), 3u);
  EXPECT_EQ(setup.filters[0], (std::pair<std::string, std::string>{"Everything", "*.*"}));
  EXPECT_EQ(setup.filters[1].second, "*.bmp;*.png");
  EXPECT_EQ(setup.default_extension, "bmp");
  EXPECT_EQ(setup.selected_filter, 1);

  // The initial file's extension picks the last filter that lists it.
  setup = SetUpFileDialog("picture.PNG", "A\r\nB\r\nC", "*.bmp;*.png\r\n*.txt\r\n*.png", "All files");
  EXPECT_EQ(setup.default_extension, "PNG");
  EXPECT_EQ(setup.selected_filter, 2);
  // More patterns than names: the missing names are "All files".
  setup = SetUpFileDialog("x.doc", "Pictures", "*.bmp\r\n*.txt", "All files");
  ASSERT_EQ(setup.filters.size(), 2u);
  EXPECT_EQ(setup.filters[1].first, "All files (*.*)");
  EXPECT_EQ(setup.selected_filter, -1);
}

TEST(PrintPlacementTest, QuarterPixelStepsWithinNinetyFivePercent) {
  struct Case {
    int32_t w, h, page_w, page_h;
    PrintPlacement place;
  };
  const Case cases[] = {
      // 0.95 x 4800 = 4560 = 32 x 570 / 4: at the top of a portrait page.
      {32, 32, 4800, 6600, {570, 120, 0, 4560, 4560}},
      // Too wide even at k = 1: printed at k = 1, from the left edge.
      {20000, 10, 4800, 6600, {1, 0, 0, 5000, 3}},
      // A landscape page centres vertically too.
      {100, 50, 1000, 500, {38, 25, 12, 950, 475}},
  };
  for (const Case& c : cases) {
    const PrintPlacement p = PlaceOnPage(c.w, c.h, c.page_w, c.page_h);
    EXPECT_EQ(p.scale, c.place.scale) << c.w;
    EXPECT_EQ(p.left, c.place.left) << c.w;
    EXPECT_EQ(p.top, c.place.top) << c.w;
    EXPECT_EQ(p.width, c.place.width) << c.w;
    EXPECT_EQ(p.height, c.place.height) << c.w;
  }
}

}  // namespace
}  // namespace kolvo
