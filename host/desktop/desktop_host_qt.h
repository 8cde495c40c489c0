#pragma once
// The desktop host's Qt side. One thread: Qt's event loop runs only inside
// GetMessage and PeekMessage, whose processEvents calls deliver Qt's events
// to the main widget; the widget turns them into host message records in
// the host's queue, and the system sees them when its pump takes them.
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtCore/QTranslator>
#include <QtGui/QCursor>
#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "host/cd_drive.h"
#include "host/desktop/sdl_joysticks.h"
#include "host/desktop/sdl_music_output.h"
#include "host/desktop/desktop_controls.h"
#include "host/desktop/frame_surface.h"
#include "host/desktop/key_translation.h"
#include "host/headless/headless_host.h"
#include "host/headless/message_queue.h"

namespace kolvo {

class DesktopHost;

// The main window: its client area is the whole widget, the status bar a
// child along its bottom edge.
class MainWidget : public QWidget {
 public:
  explicit MainWidget(DesktopHost* host);

  FrameSurface& surface() { return surface_; }
  QStatusBar* status_bar() { return status_bar_; }
  QLabel* status_label() { return status_label_; }
  QColor background() const;
  // Frame widths beyond the client area, as the window manager last told.
  QMargins frame_margins() const { return frame_margins_; }
  void SetStatusBarShown(bool shown);
  // Places the client area; while the user drags a border the snapped
  // geometry waits until the drag has rested.
  void PlaceClient(const QRect& client);
  void AllowClose() { closing_ = true; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void LayOutStatusBar();
  void UpdateFrameMargins();
  bool ChildHasFocus() const;

  DesktopHost* host_;
  FrameSurface surface_;
  QStatusBar* status_bar_;
  QLabel* status_label_;
  bool status_shown_ = false;
  bool closing_ = false;
  QMargins frame_margins_;
  QRect last_frame_;
  // The client size the runtime asked for last; other sizes come from the user.
  QSize requested_size_;
  QElapsedTimer since_placed_;
  QElapsedTimer since_user_resize_;
  QTimer settle_timer_;
  QRect settled_client_;
};

class DesktopHost : public HeadlessHost {
 public:
  explicit DesktopHost(RunOptions options);
  ~DesktopHost() override;

  // The real clocks, where the headless host has its virtual one.
  LocalTime LocalTimeNow() override;
  int64_t LocalTimeOffsetSeconds() override;
  uint32_t MillisecondCounter() override;
  std::optional<int64_t> PerformanceFrequency() override;
  std::optional<int64_t> PerformanceCounter() override;

  DisplayMetrics Display() override;
  WindowHandle ForegroundWindow() override;
  void SetForegroundWindow(WindowHandle window) override;
  int ShowMessageBox(const MessageBoxRequest& request) override {
    return MessageBox(request.caption, request.text, request.code_page, request.style);
  }
  std::optional<std::string> ShowInputDialog(const InputDialogRequest& request) override;
  std::optional<std::string> ShowFileDialog(const FileDialogRequest& request) override;
  std::optional<PrinterPage> BeginPrint(std::string_view document, uint32_t code_page) override;
  void PrintPicture(const PrintedPicture& picture) override;
  void EndPrint() override;
  int MessageBox(std::string_view caption, std::string_view text, uint32_t code_page,
                 uint32_t style) override;

  void PostMessage(const HostMessage& message) override;
  HostMessage GetMessage() override;
  bool PeekMessage(HostMessage& message, uint32_t filter_min, uint32_t filter_max,
                   bool remove) override;
  bool SetTimer(uint32_t id, uint32_t period_ms) override;
  void KillTimer(uint32_t id) override;

  void BlitFrame(const FrameBlit& blit) override;

  bool IsKeyDown(uint32_t virtual_key) override;
  bool IsKeyToggled(uint32_t virtual_key) override;
  void SetKeyToggled(uint32_t virtual_key, bool on) override;
  ClientPoint CursorPosition() override;
  void SetCursorPosition(ClientPoint position) override;
  CursorHandle CreateCursor(const uint8_t* and_plane, const uint8_t* xor_plane, int32_t hot_x,
                            int32_t hot_y) override;
  void SetCursor(CursorHandle cursor) override;

  WindowHandle CreateMainWindow(std::string_view utf8_caption, uint32_t style,
                                uint32_t ex_style, const WindowRect& rect) override;
  void DestroyWindow(WindowHandle window) override;
  WindowRect AdjustWindowRect(const WindowRect& client, uint32_t style,
                              uint32_t ex_style) override;
  void SetWindowStyle(WindowHandle window, uint32_t style, uint32_t ex_style) override;
  void SetWindowPos(WindowHandle window, const WindowRect& rect, bool topmost,
                    bool show) override;
  void ShowWindow(WindowHandle window, int command) override;
  bool IsZoomed(WindowHandle window) override;
  bool IsIconic(WindowHandle window) override;
  WindowRect GetWindowRect(WindowHandle window) override;
  WindowRect GetClientRect(WindowHandle window) override;
  void SetWindowText(WindowHandle window, std::string_view utf8_text) override;
  void SetFocus(WindowHandle window) override;
  void InvalidateWindow(WindowHandle window) override;
  void PaintMargins(WindowHandle window, const WindowRect& display, bool black) override;
  bool CreateStatusBar(WindowHandle window) override;
  void SetStatusBarText(WindowHandle window, std::string_view utf8_text) override;
  void ShowStatusBar(WindowHandle window, bool shown) override;
  int32_t StatusBarHeight(WindowHandle window) override;
  void SetStatusBarFont(WindowHandle window, FontHandle font) override;
  bool EnumDisplaySettings(uint32_t index, DisplayMode* mode) override;
  bool ChangeDisplaySettings(const DisplayMode* mode) override;
  void SetCharacterCodePage(uint32_t code_page) override { code_page_ = code_page; }
  void SetUiLanguage(uint32_t primary_language_id) override;

  // The window objects as Qt widgets over the plain model.
  ControlHost& Controls() override;

  FontHandle CreateFont(const FontRequest& request) override;
  void DeleteFont(FontHandle font) override;
  FontHandle SystemFont() override { return kSystemFont; }
  std::vector<std::string> FontFamilies() override;

  // The sound card through SDL; with --audio-out a device on the real
  // clock that writes the file instead (desktop_sound.cpp).
  WaveDevice* WaveOut() override;
  bool JoystickCapabilities(int index, JoystickCaps* caps) override {
    return joysticks_.Capabilities(index, caps);
  }
  bool JoystickPosition(int index, JoystickReading* reading) override {
    return joysticks_.Position(index, reading);
  }
  // The music that is queued for the sound card is not heard yet: a seek, a
  // pause or a stop drops it, and the position read is what has been heard.
  bool SequencerPosition(uint32_t device, uint32_t* ms) override {
    if (!Host::SequencerPosition(device, ms)) return false;
    *ms -= std::min(*ms, music_output_.QueuedMilliseconds());
    return true;
  }
  bool SequencerSeek(uint32_t device, uint32_t ms) override {
    music_output_.Clear();
    return Host::SequencerSeek(device, ms);
  }
  bool SequencerPause(uint32_t device) override {
    music_output_.Clear();
    return Host::SequencerPause(device);
  }
  void CloseSequencer(uint32_t device) override {
    music_output_.Clear();
    Host::CloseSequencer(device);
  }
  bool OpenCdAudio() override { return cd_drive_.Open(); }
  void CloseCdAudio() override { cd_drive_.Close(); }
  bool CdAudioStatus(CdAudioReading* reading) override { return cd_drive_.Status(reading); }
  bool CdTrackLength(uint32_t track, uint32_t* ms) override {
    return cd_drive_.TrackLength(track, ms);
  }

  // ---- what the main widget reports ----
  void QueueMessage(uint32_t message, uintptr_t wparam, intptr_t lparam);
  // One WM_PAINT is pending at most; it comes after the other messages.
  void QueuePaint() { paint_pending_ = true; }
  // The newest proposal of a user's drag replaces an older one not yet taken.
  void QueueSizing(const WindowRect& proposed, uintptr_t edge);
  void KeyEvent(int qt_key, bool keypad, uint32_t x11_keycode, bool down, bool autorepeat,
                const QString& text, Qt::KeyboardModifiers modifiers);
  void MouseMessage(uint32_t message, const QPoint& position, Qt::MouseButtons buttons,
                    Qt::KeyboardModifiers modifiers);
  void ReleaseAllKeys();

  MainWidget* widget() { return widget_.get(); }
  static constexpr WindowHandle kMainWindowHandle = 1;

 protected:
  uint64_t FrameTick() const override { return ticks_; }
  void FinishAudio() override;

 private:
  static constexpr FontHandle kSystemFont = 1;

  // Opens the display and makes the application the first time; false
  // (and the reason kept) when there is no display.
  bool EnsureApplication();
  void Process(bool wait);
  bool Take(HostMessage& message, uint32_t filter_min, uint32_t filter_max, bool remove);
  bool TimerDue() const;
  bool IsMainWindow(WindowHandle window) const {
    return window == kMainWindowHandle && widget_ != nullptr;
  }
  void PostKey(uint32_t message, const VirtualKey& key, bool alt, bool was_down);
  void SetHeld(const VirtualKey& key, bool down);

  std::unique_ptr<QApplication> application_;
  bool application_failed_ = false;
  std::string display_error_;
  std::unique_ptr<MainWidget> widget_;
  MessageQueue queue_;
  bool paint_pending_ = false;
  bool sizing_pending_ = false;
  uintptr_t sizing_edge_ = WMSZ_BOTTOMRIGHT;
  WindowRect sizing_proposed_;
  WindowRect sizing_current_;  // what the WM_SIZING being handled points at
  std::chrono::steady_clock::time_point last_processed_{};

  // The program's timer at 18.20648 ticks per second.
  bool timer_running_ = false;
  uint32_t timer_id_ = 0;
  std::chrono::steady_clock::time_point next_tick_{};
  uint64_t ticks_ = 0;
  bool quit_forced_ = false;
  std::unique_ptr<QTimer> wake_;

  uint32_t style_ = 0;
  bool full_screen_ = false;
  bool topmost_ = false;
  uint32_t code_page_ = 1252;
  std::array<bool, 256> held_{};
  std::array<bool, 256> toggled_{};
  std::map<CursorHandle, QCursor> cursors_;
  CursorHandle next_cursor_ = kRuntimeCursor + 1;
  std::map<FontHandle, QFont> fonts_;
  // The document being printed, between BeginPrint and EndPrint.
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPainter> print_painter_;
  FontHandle next_font_ = kSystemFont + 1;
  std::unique_ptr<WaveDevice> sound_card_;
  std::unique_ptr<TimelineWaveDevice> recorder_;
  SdlMusicOutput music_output_;
  // Qt's own texts (dialog buttons) in the runtime's language, where Qt has them.
  uint32_t ui_language_ = 9;
  std::unique_ptr<QTranslator> translator_;
  void InstallTranslator();
  std::chrono::steady_clock::time_point audio_start_ = std::chrono::steady_clock::now();
  SdlJoysticks joysticks_;
  std::unique_ptr<DesktopControls> controls_;
  // The main window and its dialog windows as one picture (--window-shot).
  void WriteWindowShot();
  CdDrive cd_drive_;
};

}  // namespace kolvo
