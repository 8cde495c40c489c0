#pragma once
// Starting programs on a POSIX system: the child gets the arguments as they
// stand (no shell), the parent's environment, directory and standard streams.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kolvo {

class ProcessSpawner {
 public:
  // Waiting: the exit code, or 128 + the signal number that ended the child.
  // Not waiting: 0; the child runs in a session of its own and is reaped by
  // later calls. Absent when the program could not be started.
  std::optional<uint32_t> Start(const std::vector<std::string>& arguments, bool wait);

  // Collects the detached children that have ended, so none stays a zombie.
  void ReapDetached();

  size_t detached_count() const { return detached_.size(); }

 private:
  std::vector<pid_t> detached_;
};

}  // namespace kolvo
