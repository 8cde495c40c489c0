#include "host/headless/message_queue.h"

namespace kolvo {

bool MessageQueue::Peek(HostMessage& message, uint32_t filter_min, uint32_t filter_max,
                        bool remove) {
  const bool any = filter_min == 0 && filter_max == 0;
  for (auto it = messages_.begin(); it != messages_.end(); ++it) {
    // As on the original platform, the quit message passes every filter.
    const bool match =
        any || it->message == WM_QUIT || (it->message >= filter_min && it->message <= filter_max);
    if (!match) continue;
    message = *it;
    if (remove) messages_.erase(it);
    return true;
  }
  return false;
}

}  // namespace kolvo
