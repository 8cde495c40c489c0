// Arbitrary bytes as an input script: the parser accepts them or names a
// bad line, and what it accepts is in range and in tick order, and plays
// into a message queue.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/headless/input_script.h"
#include "host/headless/message_queue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<kolvo::ScriptEvent> events;
  std::string error;
  if (!kolvo::ParseInputScript(text, &events, &error)) {
    if (error.rfind("line ", 0) != 0 || !events.empty()) __builtin_trap();
    return 0;
  }
  uint64_t last = 0;
  for (const kolvo::ScriptEvent& event : events) {
    if (event.tick < last) __builtin_trap();
    last = event.tick;
    if (event.x < -32768 || event.x > 32767 || event.y < -32768 || event.y > 32767) {
      __builtin_trap();
    }
    if (event.code > 255 || event.key_data > 0x1FF) __builtin_trap();
  }
  kolvo::ScriptedInput input(events);
  kolvo::MessageQueue queue;
  input.Deliver(last, queue);
  if (!input.Finished()) __builtin_trap();
  return 0;
}
