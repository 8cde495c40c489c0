#pragma once
// The host in a web browser: the headless host's clock, queue and files,
// paced by the browser's clock at the runtime's tick rate, with the frames
// drawn on the page's canvas, the page's keyboard and mouse as messages,
// dialogs through the page and the mixed sound through WebAudio. The
// blocking waits yield to the browser (the build unwinds them).
#include <cstdint>
#include <optional>
#include <string>

#include "host/headless/headless_host.h"

namespace kolvo {

// Milliseconds of one tick, as the desktop's timer runs.
constexpr double kWebTickMilliseconds = 1000.0 / 18.20648;

class WebHost : public HeadlessHost {
 public:
  explicit WebHost(RunOptions options);

  // The page's events, posted by its script (see web_page.js).
  void KeyEvent(bool down, uint32_t virtual_key, uint32_t scan_code, bool extended);
  void CharEvent(uint32_t character);
  void MouseEvent(uint32_t message, int32_t x, int32_t y, uint32_t buttons);
  void CloseEvent();

  HostMessage GetMessage() override;
  bool PeekMessage(HostMessage& message, uint32_t filter_min, uint32_t filter_max,
                   bool remove) override;
  void BlitFrame(const FrameBlit& blit) override;
  DisplayMetrics Display() override;
  bool IsKeyDown(uint32_t virtual_key) override;
  bool IsKeyToggled(uint32_t virtual_key) override;
  ClientPoint CursorPosition() override;
  // Gamepads of the browser (the Gamepad API) are the joysticks.
  bool JoystickCapabilities(int index, JoystickCaps* caps) override;
  bool JoystickPosition(int index, JoystickReading* reading) override;
  int ShowMessageBox(const MessageBoxRequest& request) override;
  std::optional<std::string> ShowInputDialog(const InputDialogRequest& request) override;
  std::optional<uint32_t> StartProcess(const std::vector<std::string>& arguments,
                                       bool wait) override;
  WaveDevice* WaveOut() override;
  void SetCharacterCodePage(uint32_t code_page) override;
  [[noreturn]] void ExitProcess(int code) override;

 private:
  // Waits until the browser's clock reaches the next tick (events arrive
  // meanwhile), or only lets the browser run when the program is behind.
  void PaceToNextTick();

  double start_ms_ = 0;
  bool keys_[256] = {};
  bool toggled_[256] = {};
  ClientPoint cursor_{};
  bool scripted_ = false;  // an input script drives the run (the page's test hook)
  bool sound_joined_ = false;
  uint32_t char_code_page_ = 1252;
};

// The host the page's events go to (set while a run is on).
WebHost* CurrentWebHost();

}  // namespace kolvo
