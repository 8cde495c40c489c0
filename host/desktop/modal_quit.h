#pragma once
// A modal dialog runs a loop of its own, where the message pump that turns
// SIGTERM and Ctrl+C into the quit message does not run. These helpers let
// a quit request end the dialog as its cancel, as the quit message ends a
// modal loop; the request stays pending, so the pump posts the quit next.
class QDialog;

namespace kolvo {

// QDialog::exec, ended by a quit request (then QDialog::Rejected).
int ExecUntilQuit(QDialog& dialog);

}  // namespace kolvo
