// docs/elements.md and `kolvo-build --list` come from the one function code
// table; the committed page must be what the table gives today.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "base/func_codes.h"
#include "tools/builder/element_catalogue.h"

namespace kolvo::builder {
namespace {

// Compares the generated element documentation with the function code table and tries the name
// lookup used for misspelt names. WriteElementsMarkdown and WriteElementList both write into
// string streams, so the tests can compare the page byte for byte and search a listing for
// expected fragments. The table walk with AllFuncCodes covers descriptions, and NearestTableName
// is tried with slips and with unrelated words.
TEST(ElementsDocTest, TheCommittedPageIsUpToDate) {
  std::ifstream in(std::string(KOLVO_SOURCE_DIR) + "/docs/elements.md", std::ios::binary);
  std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ostringstream fresh;
  WriteElementsMarkdown(fresh);
  EXPECT_TRUE(committed == fresh.str())
      << "docs/elements.md is stale: run   bash scripts/update_elements_doc.sh   and commit the result";
}

// Gaps are gathered into one string before the comparison, so a single run names each entry
// without a description, as code and name. Entries that are neither element nor parameter are
// exempt.
TEST(ElementsDocTest, EveryElementAndParameterSaysWhatItDoes) {
  std::string missing;
  for (const FuncCodeInfo& info : AllFuncCodes()) {
    if ((info.IsElement() || info.IsParameter()) && FuncCodeDescription(info.code).empty()) {
      missing += " " + std::to_string(info.code) + " " + std::string(info.name);
    }
  }
  EXPECT_EQ(missing, "") << "add a line for each to base/func_code_descriptions.inc, then run "
                            "bash scripts/update_elements_doc.sh";
}

TEST(ElementsDocTest, TheListingShowsFormsDefaultsAndAliases) {
  struct Case {
    const char* pattern;
    std::vector<const char*> lines;
  } kCases[] = {
      {"sqrt", {"sqrt  @102\n", "  as a number: sqrt(number)\n"}},
      {"line_x1", {"line_x1  @309\n", "tiles from the left", "  parameter line_x1(number = 0) of line\n"}},
      {"-", {"subtract  @40  alias -\n", "  as a number: subtract(number, number, ...)\n"}},
      {"mouse_x", {"  as commands: mouse_x(number)\n", "  as a number: mouse_x\n"}},
      {"box_fill", {"box_fill_x2(number = 2000000)"}},
      {"if_cond", {"parameter if_cond(logical = true) of if\n"}},
  };
  for (const Case& c : kCases) {
    std::ostringstream out;
    // The return value tells a match from an empty listing: it must be above 0 here and exactly 0
    // for the unknown pattern below.
    EXPECT_GT(WriteElementList(out, c.pattern), 0) << c.pattern;
    for (const char* line : c.lines) EXPECT_NE(out.str().find(line), std::string::npos) << c.pattern << "\n" << out.str();
  }
  std::ostringstream none;
  EXPECT_EQ(WriteElementList(none, "no_such_element_anywhere"), 0);
}

TEST(ElementsDocTest, NearestNamesAreLikelySlipsOnly) {
  struct Case {
    const char* name;
    const char* nearest;  // "" for none
  } kCases[] = {
      {"consol_write", "console_write"}, {"sqr", "sqrt"}, {"line_x3", "line_x1"},
      {"texxt_length", "text_length"},   {"zz", ""},      {"completely_unrelated_words", ""},
  };
  for (const Case& c : kCases) {
    std::optional<std::string> nearest = NearestTableName(c.name);
    // value_or folds "no suggestion" into the empty string, which is how the table marks names too
    // far from any entry.
    EXPECT_EQ(nearest.value_or(""), c.nearest) << c.name;
  }
  // Three edits: k becomes s, e becomes i, and g is added. From an empty string the distance is
  // the length of the other one.
  EXPECT_EQ(EditDistance("kitten", "sitting"), 3);
  EXPECT_EQ(EditDistance("", "abc"), 3);
}

}  // namespace
}  // namespace kolvo::builder
