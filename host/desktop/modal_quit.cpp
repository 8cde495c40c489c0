/*
 * Runs a modal dialog while a 100 ms timer polls for a quit request and rejects the dialog once
 * one is pending.
 */
#include "host/desktop/modal_quit.h"

#include <QtCore/QTimer>
#include <QtWidgets/QDialog>

#include "host/quit_signal.h"

namespace kolvo {

namespace {
constexpr int kQuitLookInterval = 100;  // ms, as the main loop looks
}  // namespace

int ExecUntilQuit(QDialog& dialog) {
  // A request that is already pending must not show the dialog for even one interval.
  if (QuitRequestPending()) return QDialog::Rejected;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, &dialog, [&dialog] {
    if (QuitRequestPending()) dialog.reject();
  });
  look.start(kQuitLookInterval);
  return dialog.exec();
}

}  // namespace kolvo
