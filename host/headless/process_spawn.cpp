#include "host/headless/process_spawn.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>

extern char** environ;

namespace kolvo {

namespace {

// The child starts with every signal at its default and none blocked, as a
// freshly started program expects, whatever the runtime did to its own.
class SpawnAttributes {
 public:
  explicit SpawnAttributes(bool detached) {
    ok_ = posix_spawnattr_init(&attributes_) == 0;
    if (!ok_) return;
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigaddset(&defaults, SIGCHLD);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // Detached: a session of its own, so the terminal's hang-up and
    // interrupt do not reach it.
    if (detached) flags |= POSIX_SPAWN_SETSID;
    ok_ = posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
          posix_spawnattr_setsigdefault(&attributes_, &defaults) == 0 &&
          posix_spawnattr_setflags(&attributes_, flags) == 0;
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  bool ok() const { return ok_; }
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
  bool ok_ = false;
};

uint32_t ExitCodeOf(int status) {
  if (WIFEXITED(status)) return static_cast<uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 128u + static_cast<uint32_t>(WTERMSIG(status));
  return 0;
}

}  // namespace

std::optional<uint32_t> ProcessSpawner::Start(const std::vector<std::string>& arguments,
                                              bool wait) {
  ReapDetached();
  if (arguments.empty() || arguments[0].empty()) return std::nullopt;
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  SpawnAttributes attributes(!wait);
  if (!attributes.ok()) return std::nullopt;
  // What this process wrote before must come out before what the child writes.
  std::fflush(nullptr);
  pid_t child = 0;
#if defined(__EMSCRIPTEN__)
  // The browser starts no processes: the start fails as for a missing program.
  (void)child;
  return std::nullopt;
#else
  if (posix_spawnp(&child, argv[0], nullptr, attributes.get(), argv.data(), environ) != 0) {
    return std::nullopt;
  }
#endif
  if (!wait) {
    detached_.push_back(child);
    return 0u;
  }
  int status = 0;
  for (;;) {
    if (waitpid(child, &status, 0) == child) return ExitCodeOf(status);
    if (errno != EINTR) return 0u;  // someone else reaped it; it did run
  }
}

void ProcessSpawner::ReapDetached() {
  for (size_t k = 0; k < detached_.size();) {
    int status = 0;
    const pid_t result = waitpid(detached_[k], &status, WNOHANG);
    if (result == 0) {
      ++k;
      continue;
    }
    // Ended, or no longer ours to wait for.
    detached_[k] = detached_.back();
    detached_.pop_back();
  }
}

}  // namespace kolvo
