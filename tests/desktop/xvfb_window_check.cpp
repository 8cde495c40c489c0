// The runtime's window on a real X display: an Xvfb of the test's own, a
// program whose caption shows the code of the last key, key presses from
// xdotool read back from the caption, and the window's pixels compared with
// the headless frame at zoom 1 and after the user resized the window.
// Skipped where Xvfb or xdotool is missing.
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kolvo {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string all = path;
  size_t start = 0;
  while (start <= all.size()) {
    const size_t end = all.find(':', start);
    const std::string dir = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// Starts `args` with standard output and error going to `log`.
pid_t Spawn(const std::vector<std::string>& args, const std::string& log) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The exit code, or -1 when the process did not end in time (it is killed).
int WaitFor(pid_t pid, milliseconds limit) {
  const auto end = steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(milliseconds(20));
  }
}

std::string Capture(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Polls `probe` until it returns true or the time is up.
template <typename Probe>
bool Eventually(Probe probe, milliseconds limit = milliseconds(20000)) {
  const auto end = steady_clock::now() + limit;
  do {
    if (probe()) return true;
    std::this_thread::sleep_for(milliseconds(50));
  } while (steady_clock::now() < end);
  return probe();
}

struct Rgb {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // 3 bytes a pixel, top row first
  const uint8_t* At(int x, int y) const { return pixels.data() + (size_t(y) * width + x) * 3; }
};

bool ReadPng(const std::string& path, Rgb* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out->pixels.resize(PNG_IMAGE_SIZE(image));
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  const bool ok = png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

// How many window pixels differ from the frame seen at `zoom` (nearest
// pixel, as the scaling tables pick them).
int CountDifferences(const Rgb& window, const Rgb& frame, double zoom) {
  int differences = 0;
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      const int fx = std::min(static_cast<int>(x / zoom), frame.width - 1);
      const int fy = std::min(static_cast<int>(y / zoom), frame.height - 1);
      if (std::memcmp(window.At(x, y), frame.At(fx, fy), 3) != 0) ++differences;
    }
  }
  return differences;
}

// Asks the window to close as a window manager would.
void SendDeleteWindow(const std::string& display, uint32_t window) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(c) != 0) {
    xcb_disconnect(c);
    return;
  }
  auto atom = [c](const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = XCB_ATOM_NONE;
    if (reply != nullptr) a = reply->atom;
    std::free(reply);
    return a;
  };
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = atom("WM_PROTOCOLS");
  event.data.data32[0] = atom("WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  // Checked, so that the request has reached the server before we hang up.
  const xcb_void_cookie_t sent = xcb_send_event_checked(
      c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  std::free(xcb_request_check(c, sent));
  xcb_disconnect(c);
}

class XvfbWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if !defined(KOLVO_RUNTIME) || !defined(KOLVO_BUILDER)
    GTEST_SKIP() << "the runtime and the builder are not part of this build";
#else
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import")) {
      GTEST_SKIP() << "Xvfb, xdotool or ImageMagick's import is not installed";
    }
    work_ = fs::path(KOLVO_BINARY_DIR) / "desktop_window_work";
    fs::remove_all(work_);
    fs::create_directories(work_);
    StartXvfb();
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    setenv("DISPLAY", display_.c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("KOLVO_OPTIONS");
#endif
  }

  void TearDown() override {
    if (runtime_ > 0) WaitFor(runtime_, milliseconds(0));
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      WaitFor(xvfb_, milliseconds(5000));
    }
  }

  // Xvfb picks a free display number itself and writes it to a pipe.
  void StartXvfb() {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]),
                                           "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
    xvfb_ = Spawn(args, (work_ / "xvfb.log").string());
    close(fds[1]);
    ASSERT_GT(xvfb_, 0);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto end = steady_clock::now() + milliseconds(15000);
    while (steady_clock::now() < end && number.find('\n') == std::string::npos) {
      if (poll(&p, 1, 200) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1) break;
        number += c;
      }
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (!number.empty()) display_ = ":" + number;
    // The server has said its number; wait until it answers a client too,
    // since a busy machine can take a while between the two.
    if (!display_.empty()) {
      const std::string probe = "DISPLAY=" + display_ + " xdotool getdisplaygeometry >/dev/null 2>&1";
      Eventually([&] { return std::system(probe.c_str()) == 0; });
    }
  }

  std::string Build(const std::string& source) {
    const std::string container = (work_ / "program.klv").string();
    const std::string command = std::string(KOLVO_BUILDER) + " " + source + " -c " + container;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return container;
  }

  std::string WindowName() { return Capture("xdotool getwindowname " + window_ + " 2>/dev/null"); }

  bool Screenshot(Rgb* out) {
    const std::string path = (work_ / "window.png").string();
    fs::remove(path);
    const std::string command = "import -window " + window_ + " png24:" + path + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) return false;
    return ReadPng(path, out);
  }

  fs::path work_;
  std::string display_;
  pid_t xvfb_ = -1;
  pid_t runtime_ = -1;
  std::string window_;
};

TEST_F(XvfbWindowTest, KeysReachTheProgramAndTheWindowShowsTheFrame) {
#if defined(KOLVO_RUNTIME) && defined(KOLVO_BUILDER)
  const std::string container = Build(std::string(KOLVO_SOURCE_DIR) + "/tests/desktop/last_key.kls");

  // The frame the headless host composes, at zoom 1.
  const std::string reference_path = (work_ / "headless.png").string();
  const std::string headless = std::string(KOLVO_RUNTIME) + " --headless --ticks 8 --screenshot " +
                               reference_path + " " + container;
  ASSERT_EQ(std::system(headless.c_str()), 0) << headless;
  Rgb reference;
  ASSERT_TRUE(ReadPng(reference_path, &reference));
  ASSERT_EQ(reference.width, 6 * 32);
  ASSERT_EQ(reference.height, 4 * 32);

  // A fresh display can refuse its first client on a busy machine, and Qt
  // then gives up at once: such a start is tried once more.
  for (int attempt = 0; attempt < 2 && window_.empty(); ++attempt) {
    runtime_ = Spawn({KOLVO_RUNTIME, container}, (work_ / "runtime.log").string());
    ASSERT_GT(runtime_, 0);
    Eventually([&] {
      window_ = Capture("xdotool search --onlyvisible --name '^Keys$' 2>/dev/null | head -n 1");
      return !window_.empty() || waitpid(runtime_, nullptr, WNOHANG) == runtime_;
    });
  }
  ASSERT_FALSE(window_.empty()) << "no window named Keys";
  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + window_).c_str()), 0);

  // At zoom 1 the client area is the frame, pixel for pixel.
  Rgb shot;
  ASSERT_TRUE(Eventually([&] {
    return Screenshot(&shot) && shot.width == reference.width &&
           shot.height == reference.height && CountDifferences(shot, reference, 1.0) == 0;
  })) << "window " << shot.width << "x" << shot.height << ", "
      << (shot.width == reference.width && shot.height == reference.height
              ? CountDifferences(shot, reference, 1.0)
              : -1)
      << " pixels differ";

  struct KeyCase {
    const char* key;  // as xdotool names it
    const char* code;
  };
  const KeyCase keys[] = {
      {"a", "65"},           {"F5", "116"},        {"Escape", "27"},
      {"KP_Enter", "173"},   {"Shift_R", "161"},   {"Control_R", "163"},
      {"Up", "38"},          {"KP_Up", "104"},     {"KP_Home", "103"},
      {"Home", "36"},        {"Alt_L", "18"},      {"slash", "191"},
  };
  for (const KeyCase& k : keys) {
    ASSERT_EQ(std::system((std::string("xdotool key ") + k.key).c_str()), 0);
    ASSERT_TRUE(Eventually([&] { return WindowName() == k.code; }))
        << k.key << ": caption " << WindowName() << ", expected " << k.code;
  }

  // The user makes the window 400 x 250: it snaps to 65/32 of the frame,
  // 390 x 260, and the frame is shown at that zoom.
  ASSERT_EQ(std::system(("xdotool windowsize " + window_ + " 400 250").c_str()), 0);
  EXPECT_TRUE(Eventually([&] {
    return Capture("xdotool getwindowgeometry " + window_ + " | grep Geometry") ==
           "  Geometry: 390x260";
  })) << Capture("xdotool getwindowgeometry " + window_);
  const double zoom = 65.0 / 32.0;
  EXPECT_TRUE(Eventually([&] {
    return Screenshot(&shot) && shot.width == 390 && shot.height == 260 &&
           CountDifferences(shot, reference, zoom) == 0;
  })) << CountDifferences(shot, reference, zoom) << " pixels differ at zoom " << zoom;

  // Closing the window ends the program normally.
  SendDeleteWindow(display_, static_cast<uint32_t>(std::stoul(window_)));
  EXPECT_EQ(WaitFor(runtime_, milliseconds(10000)), 0);
  runtime_ = -1;
#endif
}

}  // namespace
}  // namespace kolvo
