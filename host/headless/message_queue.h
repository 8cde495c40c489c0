#pragma once
// The thread's message queue: messages in posting order, taken from the
// front or, with a kind filter, the first that matches.
#include <cstdint>
#include <deque>

#include "host/host.h"

namespace kolvo {

class MessageQueue {
 public:
  void Post(const HostMessage& message) { messages_.push_back(message); }

  // The first message with filter_min <= kind <= filter_max (0, 0: any);
  // WM_QUIT matches every filter.
  bool Peek(HostMessage& message, uint32_t filter_min, uint32_t filter_max, bool remove);

  bool empty() const { return messages_.empty(); }
  size_t size() const { return messages_.size(); }
  void Clear() { messages_.clear(); }

 private:
  std::deque<HostMessage> messages_;
};

}  // namespace kolvo
