// The examples of docs/concepts.md, taken from the page itself: each `kls`
// block is built and run headless, with the `input` block after it as its
// input script, and its standard output and screen are checked against the
// `output` and `screen` blocks. Page and runtime cannot drift apart.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Example {
  int line = 0;  // where the kls block starts on the page
  std::string source, input, output, screen;
  bool has_output = false;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<Example> ExamplesOf(const std::string& page) {
  std::vector<Example> examples;
  std::istringstream in(page);
  std::string line, kind, body;
  int number = 0, start = 0;
  bool inside = false;
  while (std::getline(in, line)) {
    ++number;
    if (!inside && line.rfind("```", 0) == 0 && line.size() > 3) {
      inside = true;
      kind = line.substr(3);
      body.clear();
      start = number;
    } else if (inside && line == "```") {
      inside = false;
      if (kind == "kls") {
        examples.push_back({start, body, "", "", "", false});
      } else if (!examples.empty() && kind == "input") {
        examples.back().input = body;
      } else if (!examples.empty() && kind == "output") {
        examples.back().output = body;
        examples.back().has_output = true;
      } else if (!examples.empty() && kind == "screen") {
        examples.back().screen = body;
      }
    } else if (inside) {
      body += line + "\n";
    }
  }
  return examples;
}

int Shell(const std::string& command) {
  int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The screenshot as RGBA rows, top row first.
bool ReadScreenshot(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgba) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  rgba->assign(PNG_IMAGE_SIZE(image), 0);
  bool ok = png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr) != 0;
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  png_image_free(&image);
  return ok;
}

void CheckScreen(const Example& example, const std::string& png) {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(ReadScreenshot(png, &width, &height, &rgba)) << "line " << example.line;
  std::istringstream in(example.screen);
  std::string line;
  while (std::getline(in, line)) {
    int a = 0, b = 0;
    char colour[8] = {};
    if (std::sscanf(line.c_str(), "at %d %d #%6s", &a, &b, colour) == 3) {
      ASSERT_TRUE(a >= 0 && a < width && b >= 0 && b < height) << line;
      const uint8_t* p = &rgba[(static_cast<size_t>(b) * width + a) * 4];
      char actual[8];
      std::snprintf(actual, sizeof actual, "%02X%02X%02X", p[0], p[1], p[2]);
      EXPECT_EQ(std::string(actual), std::string(colour)) << "line " << example.line << ": " << line;
    } else if (std::sscanf(line.c_str(), "%d x %d", &a, &b) == 2) {
      EXPECT_EQ(width, a) << "line " << example.line;
      EXPECT_EQ(height, b) << "line " << example.line;
    } else {
      ADD_FAILURE() << "line " << example.line << ": a screen line is 'W x H' or 'at X Y #RRGGBB': " << line;
    }
  }
}

TEST(ConceptsDocTest, EveryExampleRunsAsThePageSays) {
  const std::string page = ReadFile(fs::path(KOLVO_SOURCE_DIR) / "docs" / "concepts.md");
  const std::vector<Example> examples = ExamplesOf(page);
  ASSERT_GE(examples.size(), 9u);
  const fs::path dir = fs::path(KOLVO_BINARY_DIR) / "concepts_doc_test.work";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string bin = KOLVO_BINARY_DIR;
  for (const Example& example : examples) {
    const std::string base = (dir / ("line" + std::to_string(example.line))).string();
    std::ofstream(base + ".kls") << example.source;
    ASSERT_EQ(Shell("'" + bin + "/kolvo-build' '" + base + ".kls' -c '" + base + ".klv' 2> '" + base + ".err'"), 0)
        << "line " << example.line << ": " << ReadFile(base + ".err");
    std::string options = "--headless --ticks 400";
    if (!example.input.empty()) {
      std::ofstream(base + ".input") << example.input;
      options += " --input '" + base + ".input'";
    }
    if (!example.screen.empty()) options += " --screenshot '" + base + ".png'";
    // The page speaks of a run in English with no options from the environment.
    EXPECT_EQ(Shell("env -u KOLVO_LANGUAGE -u KOLVO_OPTIONS LC_ALL=C LANG=C '" + bin + "/kolvo' " + options + " '" + base + ".klv' > '" + base + ".out' < /dev/null"), 0)
        << "line " << example.line;
    if (example.has_output) {
      // Kolvo's line end is CR LF; the page shows lines.
      std::string out = ReadFile(base + ".out");
      out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
      EXPECT_EQ(out, example.output) << "line " << example.line;
    }
    if (!example.screen.empty()) CheckScreen(example, base + ".png");
  }
}

}  // namespace
