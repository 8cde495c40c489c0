// The program's dialogs in real Qt widgets under the offscreen platform:
// a timer finds the dialog once it is open and answers it as a user would.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <cstdlib>
#include <functional>
#include <memory>

#include "host/desktop/desktop_host_qt.h"

namespace kolvo {
namespace {

// Gives each test a host and a main window that is not shown. The calls that open a dialog block
// until it is answered, so a test first hands its answer to WhenOpen and then opens the dialog,
// whose event loop runs the timer.
class DialogsCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
  void SetUp() override {
    host_ = std::make_unique<DesktopHost>(RunOptions{});
    window_ = host_->CreateMainWindow("Check", WS_OVERLAPPEDWINDOW, 0, WindowRect{0, 0, 400, 300});
    ASSERT_NE(window_, kNoWindow);
  }
  void TearDown() override {
    host_->DestroyWindow(window_);
    host_.reset();
  }
  // Runs `act` on the modal dialog as soon as it is open.
  static void WhenOpen(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    // The timer repeats every 10 ms, so a tick that comes before the dialog is open just returns
    // and the next one tries again.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) return;
      // Stopped before `act` runs, so that the answer is given once. The deletion is deferred
      // because the timer is still emitting its signal.
      timer->stop();
      timer->deleteLater();
      act(modal);
    });
    timer->start(10);
  }
  std::unique_ptr<DesktopHost> host_;
  WindowHandle window_ = kNoWindow;
};

TEST_F(DialogsCheck, TheMessageBoxShowsItsButtonsAndDefaultAndGivesTheAnswer) {
  bool checked = false;
  WhenOpen([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Question");
    EXPECT_EQ(box->text(), "Save?");
    EXPECT_EQ(box->buttons().size(), 2);
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->standardButton(box->defaultButton()), QMessageBox::No);
    // Yes is clicked although No is the default, so the result 6 shows that the click counted and
    // not the default.
    box->button(QMessageBox::Yes)->click();
    checked = true;
  });
  // Yes and No, the second as default.
  EXPECT_EQ(host_->ShowMessageBox(MessageBoxRequest{"Question", "Save?", 1252, 0x124}), 6);
  // Set at the end of the callback, so it also catches a callback that left early at an ASSERT.
  EXPECT_TRUE(checked);
}

TEST_F(DialogsCheck, ButtonsSpeakTheRuntimesLanguageWhereQtHasIt) {
  host_->SetUiLanguage(5);  // Czech
  QString yes;
  WhenOpen([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    yes = box->button(QMessageBox::Yes)->text();
    box->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(host_->ShowMessageBox(MessageBoxRequest{"Q", "?", 1250, 0x004}), 7);
  host_->SetUiLanguage(9);
  // Qt marks the shortcut letter with '&' in button texts, so it is removed before comparing.
  EXPECT_EQ(yes.remove('&'), "Ano");
}

TEST_F(DialogsCheck, TheInputDialogTakesTheTypedTextOrCancels) {
  InputDialogRequest request;
  request.caption = "Name";
  request.lines[0] = "Your name:";
  request.initial_text = "x";
  request.cancel_text = "Storno";
  WhenOpen([](QWidget* modal) {
    auto* edit = modal->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "x");
    edit->setText("Ada");
    for (QPushButton* button : modal->findChildren<QPushButton*>()) {
      if (button->text() == "OK") button->click();
    }
  });
  // The second WhenOpen has to wait until this call returns, or its timer could answer the first
  // dialog.
  EXPECT_EQ(host_->ShowInputDialog(request), std::optional<std::string>("Ada"));
  WhenOpen([](QWidget* modal) {
    // The resource's size: 246 x 82 dialog units.
    EXPECT_GT(modal->width(), 246);
    EXPECT_GT(modal->height(), 82);
    for (QPushButton* button : modal->findChildren<QPushButton*>()) {
      if (button->text() == "Storno") button->click();
    }
  });
  // Cancelling gives nullopt, which a caller can tell apart from an empty text that was accepted.
  EXPECT_EQ(host_->ShowInputDialog(request), std::nullopt);
}

}  // namespace
}  // namespace kolvo
