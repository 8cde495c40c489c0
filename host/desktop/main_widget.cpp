/*
 * Turns Qt's window, key and mouse events into Windows messages for the host, and paints the
 * window from the picture in surface_. Size changes come from two sides, the runtime's through
 * PlaceClient and those of the user or window manager through resizeEvent; since_placed_,
 * since_user_resize_ and requested_size_ tell them apart. A placement that falls into a user's
 * drag waits in settled_client_ for settle_timer_. A close request is only passed on as WM_CLOSE
 * until closing_ is set.
 */
#include <QtGui/QCloseEvent>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>
#include <QtGui/QWheelEvent>

#include "host/desktop/desktop_host_qt.h"
#include "host/desktop/runtime_images.h"

namespace kolvo {

namespace {

// A resize within this time after the runtime placed the window is the
// window manager's answer to that placement, not the user's drag; and the
// user's drag counts as resting once this long has passed without a resize.
constexpr int kSettleMs = 250;

// The masks keep a negative x, as on a screen to the left of the main one, from running into y:
// (-5, 10) packs to 0x000AFFFB.
constexpr intptr_t PackPoint(int x, int y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFF) |
                               ((static_cast<uint32_t>(y) & 0xFFFF) << 16));
}

// Which corner or side a drag moved, from the frame before and after.
uintptr_t DraggedEdge(const QRect& before, const QRect& after) {
  // The left or top edge counts as dragged only if the opposite one stayed. Going from x 100,
  // width 640 to x 80, width 660 leaves the right edge at 739, so with an unchanged height the
  // answer is WMSZ_LEFT.
  const bool left = before.left() != after.left() && before.right() == after.right();
  const bool top = before.top() != after.top() && before.bottom() == after.bottom();
  const bool width_changed = before.width() != after.width();
  const bool height_changed = before.height() != after.height();
  if (!width_changed) return top ? WMSZ_TOP : WMSZ_BOTTOM;
  if (!height_changed) return left ? WMSZ_LEFT : WMSZ_RIGHT;
  if (left) return top ? WMSZ_TOPLEFT : WMSZ_BOTTOMLEFT;
  return top ? WMSZ_TOPRIGHT : WMSZ_BOTTOMRIGHT;
}

}  // namespace

MainWidget::MainWidget(DesktopHost* host)
    : host_(host), status_bar_(new QStatusBar(this)), status_label_(new QLabel(status_bar_)) {
  // Qt no longer clears the background with this set, so paintEvent has to cover its whole area
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setWindowIcon(RuntimeWindowIcon());
  status_bar_->setSizeGripEnabled(true);
  status_bar_->addWidget(status_label_, 1);
  status_bar_->hide();
  settle_timer_.setSingleShot(true);
  QObject::connect(&settle_timer_, &QTimer::timeout, [this] {
    requested_size_ = settled_client_.size();
    since_placed_.restart();
    setGeometry(settled_client_);
  });
}

QColor MainWidget::background() const { return palette().color(QPalette::Button); }

void MainWidget::SetStatusBarShown(bool shown) {
  status_shown_ = shown;
  status_bar_->setVisible(shown);
  LayOutStatusBar();
}

void MainWidget::LayOutStatusBar() {
  // The bar lies over the bottom rows of the client area; the size reported in WM_SIZE still
  // includes them.
  const int h = status_bar_->sizeHint().height();
  status_bar_->setGeometry(0, height() - h, width(), h);
}

void MainWidget::UpdateFrameMargins() {
  if (!isVisible()) return;
  const QRect frame = frameGeometry();
  const QRect client = geometry();
  frame_margins_ = QMargins(client.left() - frame.left(), client.top() - frame.top(),
                            frame.right() - client.right(), frame.bottom() - client.bottom());
}

void MainWidget::PlaceClient(const QRect& client) {
  // Within kSettleMs of a user resize the placement is put off. Each further one replaces the
  // rectangle and starts the wait again, so a run of them ends in a single setGeometry.
  if (since_user_resize_.isValid() && since_user_resize_.elapsed() < kSettleMs) {
    settled_client_ = client;
    settle_timer_.start(kSettleMs);
    return;
  }
  // Both are recorded first because setGeometry can call resizeEvent before it returns, and that
  // resize would otherwise pass for the user's. The timer's handler keeps the same order.
  requested_size_ = client.size();
  since_placed_.restart();
  setGeometry(client);
}

bool MainWidget::event(QEvent* event) {
  // Tab is a key for the program, not a focus change.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return QWidget::event(event);
}

// Qt passes a key event that a child ignores on to its parent; the key handlers use this check to
// drop it there.
bool MainWidget::ChildHasFocus() const {
  const QWidget* focus = QApplication::focusWidget();
  return focus != nullptr && focus != this && isAncestorOf(focus);
}

void MainWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = event->rect();
  painter.drawImage(area.topLeft(), surface_.image(), area);
}

void MainWidget::resizeEvent(QResizeEvent* /*event*/) {
  surface_.Resize(width(), height(), background());
  LayOutStatusBar();
  UpdateFrameMargins();
  const QRect frame = frameGeometry();
  const bool placed_recently = since_placed_.isValid() && since_placed_.elapsed() < kSettleMs;
  // Maximising, full screen and a size we asked for are not drags. A different size soon after a
  // placement is not one either: it is adopted below as requested_size_, so that a later resize
  // event with that size isn't taken for the user's.
  const bool by_user = isVisible() && !isFullScreen() && !isMaximized() && !isMinimized() &&
                       size() != requested_size_ && !placed_recently;
  if (by_user) {
    since_user_resize_.restart();
    // left + width is used because QRect::right() is the last column inside: left 100 and width
    // 640 give 740, not 739.
    host_->QueueSizing(WindowRect{frame.left(), frame.top(), frame.left() + frame.width(),
                                  frame.top() + frame.height()},
                       DraggedEdge(last_frame_, frame));
  } else if (placed_recently) {
    // The window manager's own size for our request becomes the request.
    requested_size_ = size();
  }
  last_frame_ = frame;
  host_->QueueMessage(WM_SIZE, isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED,
                      PackPoint(width(), height()));
  host_->QueuePaint();
}

void MainWidget::moveEvent(QMoveEvent* /*event*/) {
  UpdateFrameMargins();
  // Without this a plain move would count in the next resize: with both sides shifted, a drag of
  // the left edge would read as one of the right.
  last_frame_ = frameGeometry();
  host_->QueueMessage(WM_MOVE, 0, PackPoint(geometry().left(), geometry().top()));
}

void MainWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) {
    // resizeEvent never sends SIZE_MINIMIZED, so it has to come from here.
    if (isMinimized()) {
      host_->QueueMessage(WM_SIZE, SIZE_MINIMIZED, 0);
    } else {
      host_->QueueMessage(WM_SIZE, isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED,
                          PackPoint(width(), height()));
      host_->QueuePaint();
    }
  } else if (event->type() == QEvent::ActivationChange) {
    const bool active = isActiveWindow();
    // Releases that happen while another window has the keyboard never
    // reach us.
    if (!active) host_->ReleaseAllKeys();
    host_->QueueMessage(WM_ACTIVATEAPP, active ? 1 : 0, 0);
  }
  QWidget::changeEvent(event);
}

void MainWidget::closeEvent(QCloseEvent* event) {
  // closing_ must be set before the window is really to close; otherwise close() only queues
  // another WM_CLOSE.
  if (closing_) {
    event->accept();
    return;
  }
  // The program decides whether the window may close.
  event->ignore();
  host_->QueueMessage(WM_CLOSE, 0, 0);
}

void MainWidget::focusInEvent(QFocusEvent* /*event*/) { host_->QueueMessage(WM_SETFOCUS, 0, 0); }

void MainWidget::focusOutEvent(QFocusEvent* /*event*/) {
  host_->QueueMessage(WM_KILLFOCUS, 0, 0);
}

void MainWidget::keyPressEvent(QKeyEvent* event) {
  // A control's keys reached the runtime through the control already.
  if (ChildHasFocus()) return;
  host_->KeyEvent(event->key(), (event->modifiers() & Qt::KeypadModifier) != 0,
                  event->nativeScanCode(), true, event->isAutoRepeat(), event->text(),
                  event->modifiers());
}

void MainWidget::keyReleaseEvent(QKeyEvent* event) {
  if (ChildHasFocus()) return;
  host_->KeyEvent(event->key(), (event->modifiers() & Qt::KeypadModifier) != 0,
                  event->nativeScanCode(), false, event->isAutoRepeat(), event->text(),
                  event->modifiers());
}

void MainWidget::mousePressEvent(QMouseEvent* event) {
  uint32_t message = WM_LBUTTONDOWN;
  if (event->button() == Qt::RightButton) message = WM_RBUTTONDOWN;
  if (event->button() == Qt::MiddleButton) message = WM_MBUTTONDOWN;
  host_->MouseMessage(message, event->position().toPoint(), event->buttons(),
                      event->modifiers());
}

void MainWidget::mouseReleaseEvent(QMouseEvent* event) {
  uint32_t message = WM_LBUTTONUP;
  if (event->button() == Qt::RightButton) message = WM_RBUTTONUP;
  if (event->button() == Qt::MiddleButton) message = WM_MBUTTONUP;
  // buttons() no longer holds the button just released, whereas in a press event it already holds
  // the new one.
  host_->MouseMessage(message, event->position().toPoint(), event->buttons(),
                      event->modifiers());
}

// Qt sends this event in place of the second press, so the program gets down, up, double-click,
// up.
void MainWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  uint32_t message = WM_LBUTTONDBLCLK;
  if (event->button() == Qt::RightButton) message = WM_RBUTTONDBLCLK;
  if (event->button() == Qt::MiddleButton) message = WM_MBUTTONDBLCLK;
  host_->MouseMessage(message, event->position().toPoint(), event->buttons(),
                      event->modifiers());
}

void MainWidget::mouseMoveEvent(QMouseEvent* event) {
  host_->MouseMessage(WM_MOUSEMOVE, event->position().toPoint(), event->buttons(),
                      event->modifiers());
}

void MainWidget::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  const QPoint global = event->globalPosition().toPoint();
  // A usual wheel notch is 120 in angleDelta, as in Windows; one notch towards the user is -120
  // and gives 0xFF880000. Unlike the other mouse messages, this one carries screen coordinates.
  host_->QueueMessage(WM_MOUSEWHEEL, (static_cast<uintptr_t>(delta & 0xFFFF) << 16),
                      PackPoint(global.x(), global.y()));
}

}  // namespace kolvo
