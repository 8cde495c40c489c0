// The element routines of the main window: caption, status text, video
// mode, full screen, dialog graphics and activation.
#include "display/main_window.h"
#include "display/main_window_bindings.h"
#include "display/renderer.h"
#include "input/message_loop.h"

namespace kolvo {
namespace {

using namespace binding_contexts;

// The text is only stored here. The redraw puts it in the status bar, so of several commands
// between two redraws just the last one shows.
void StatusTextCommand() {
  TextValue text;
  EvaluateText(text);
  MainWindow.pending_status_text = text;
}

// Reads the pending text, not the shown one, so a program gets back what it set last even before a
// redraw.
void StatusTextFunction(TextValue& result) { result = MainWindow.pending_status_text; }

void CaptionCommand() {
  TextValue text;
  EvaluateText(text);
  MainWindow.pending_caption = text;
  // The console's title follows at once.
  if (WindowState.console_mode) Redraw();
}

void CaptionFunction(TextValue& result) { result = MainWindow.pending_caption; }

void VideoModeCommand() {
  TextValue text;
  EvaluateText(text);
  SetVideoMode(text);
}

void VideoModeListFunction(TextValue& result) { result = VideoModeList(); }

// Any operand other than 0 means on. Asking for the state already in force does nothing.
void FullScreenCommand() { SetFullScreen(EvaluateLogic() != 0); }

// Serves the form of command 638 without an operand, so it must not evaluate one.
void FullScreenToggle() { SetFullScreen(!MainWindow.full_screen); }

uint8_t FullScreenState() { return MainWindow.full_screen ? 1 : 0; }

void DialogGraphicsCommand() { SetDialogGraphics(EvaluateLogic() != 0); }

uint8_t DialogGraphicsState() { return MainWindow.dialog_graphics ? 1 : 0; }

void WindowActiveCommand() { ActivateWindow(EvaluateLogic() != 0); }

uint8_t WindowActiveState() { return MainWindow.active ? 1 : 0; }

// A number may stand here twice, as command (kC) and as text (kT) or logic (kL). Only 638 fills
// the last field, the handler for a missing operand.
constexpr RoutineBinding kMainWindowBindings[] = {
    {294, kC, StatusTextCommand, Routine()},
    {294, kT, StatusTextFunction, Routine()},
    {295, kC, CaptionCommand, Routine()},
    {295, kT, CaptionFunction, Routine()},
    {638, kC, FullScreenCommand, FullScreenToggle},
    {638, kL, FullScreenState, Routine()},
    {794, kC, VideoModeCommand, Routine()},
    {794, kT, VideoModeListFunction, Routine()},
    {795, kC, DialogGraphicsCommand, Routine()},
    {795, kL, DialogGraphicsState, Routine()},
    {885, kC, WindowActiveCommand, Routine()},
    {885, kL, WindowActiveState, Routine()},
};

}  // namespace

std::span<const RoutineBinding> MainWindowBindings() { return kMainWindowBindings; }

}  // namespace kolvo
