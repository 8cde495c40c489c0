// The program's dialogs on the desktop: the input dialog laid out as its
// dialog resource, Qt's own file dialog (not the platform's, so that it
// behaves the same everywhere) and Qt's print dialog.
#include <QtCore/QDir>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtPrintSupport/QPrintDialog>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <algorithm>

#include "host/code_page.h"
#include "host/desktop/desktop_host_qt.h"
#include "host/desktop/modal_quit.h"

namespace kolvo {

namespace {

// Bytes in the request's code page go through UTF-8, the encoding QString::fromStdString reads.
QString FromCodePage(std::string_view bytes, uint32_t code_page) {
  return QString::fromStdString(CodePageToUtf8(bytes, code_page));
}

// Dialog units of the resource's font ("MS Sans Serif" 8, drawn with its
// metric-compatible face): a quarter of the average letter width across,
// an eighth of the font's height down.
struct DialogUnits {
  explicit DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The 52 letters' width over 26 is twice the average letter width; adding 1 before halving
    // rounds to the nearest pixel. A width of 312 gives 12, then 13 / 2 = 6.
    base_x = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    base_y = metrics.height();
  }
  // Multiplies before dividing, so that only the final result is truncated. With base_x 6 and
  // base_y 13, Rect(65, 61, 50, 14) becomes x 97, y 99, width 75, height 22.
  QRect Rect(int x, int y, int w, int h) const {
    return QRect(x * base_x / 4, y * base_y / 8, w * base_x / 4, h * base_y / 8);
  }
  int base_x;
  int base_y;
};

}  // namespace

// Blocks until the dialog ends. Cancelling gives nullopt, which keeps it distinct from accepting
// an empty line; accepted text goes back in the request's code page.
std::optional<std::string> DesktopHost::ShowInputDialog(const InputDialogRequest& request) {
  if (!EnsureApplication()) return HeadlessHost::ShowInputDialog(request);
  // The dialog lives on the stack and owns the widgets created with it as parent, so nothing here
  // is deleted by hand.
  QDialog dialog(widget_.get());
  QFont font("Liberation Sans");
  font.setPointSize(8);
  dialog.setFont(font);
  dialog.setWindowTitle(FromCodePage(request.caption, request.code_page));
  // The units must come from the same font the dialog is given, or the texts would not fit their
  // rectangles.
  const DialogUnits units(font);
  dialog.setFixedSize(units.Rect(0, 0, 246, 82).size());
  static constexpr int kTextTops[3] = {7, 16, 25};
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLabel(FromCodePage(request.lines[i], request.code_page), &dialog);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setGeometry(units.Rect(4, kTextTops[i], 238, 8));
  }
  auto* edit = new QLineEdit(FromCodePage(request.initial_text, request.code_page), &dialog);
  edit->setGeometry(units.Rect(2, 42, 241, 12));
  auto* ok = new QPushButton("OK", &dialog);
  ok->setGeometry(units.Rect(65, 61, 50, 14));
  // Enter in the edit line presses this button.
  ok->setDefault(true);
  auto* cancel = new QPushButton(FromCodePage(request.cancel_text, request.code_page), &dialog);
  cancel->setGeometry(units.Rect(131, 61, 50, 14));
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  if (widget_ != nullptr) {
    // Centred over the window it belongs to.
    const QRect over = widget_->frameGeometry();
    // The fixed size set above makes width and height valid before the dialog is shown.
    dialog.move(over.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
  }
  edit->setFocus();
  if (ExecUntilQuit(dialog) != QDialog::Accepted) return std::nullopt;
  return Utf8ToCodePage(edit->text().toStdString(), request.code_page);
}

// The directory is read as UTF-8 and the chosen path is returned as UTF-8, while the other texts
// arrive in the request's code page.
std::optional<std::string> DesktopHost::ShowFileDialog(const FileDialogRequest& request) {
  if (!EnsureApplication()) return HeadlessHost::ShowFileDialog(request);
  QFileDialog dialog(widget_.get());
  // Set before the other properties, since Qt wants this option settled before the dialog is
  // configured.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving accepts a name that does not exist yet; opening requires an existing file.
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!request.title.empty()) dialog.setWindowTitle(FromCodePage(request.title, request.code_page));
  if (!request.directory.empty()) dialog.setDirectory(QString::fromStdString(request.directory));
  QStringList filters;
  for (const auto& [name, patterns] : request.filters) {
    QString list = FromCodePage(patterns, request.code_page);
    // Qt separates the patterns inside the brackets by spaces: "*.bmp;*.dib" under the name
    // "Pictures" becomes "Pictures (*.bmp *.dib)".
    list.replace(';', ' ');
    filters << FromCodePage(name, request.code_page) + " (" + list + ")";
  }
  dialog.setNameFilters(filters);
  // The index counts from zero; one out of range leaves Qt's own choice of filter.
  if (request.selected_filter >= 0 && request.selected_filter < filters.size()) {
    dialog.selectNameFilter(filters[request.selected_filter]);
  }
  if (!request.default_extension.empty()) {
    dialog.setDefaultSuffix(FromCodePage(request.default_extension, request.code_page));
  }
  dialog.selectFile(FromCodePage(request.file_name, request.code_page));
  if (ExecUntilQuit(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(dialog.selectedFiles().front()).toStdString();
}

// On success the printer and painter stay in the members until EndPrint. A cancelled dialog or a
// failed start returns nullopt and leaves the members as they were.
std::optional<PrinterPage> DesktopHost::BeginPrint(std::string_view document, uint32_t code_page) {
  if (!EnsureApplication()) return HeadlessHost::BeginPrint(document, code_page);
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrintDialog dialog(printer.get(), widget_.get());
  if (ExecUntilQuit(dialog) != QDialog::Accepted) return std::nullopt;
  printer->setDocName(FromCodePage(document, code_page));
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(printer.get())) return std::nullopt;
  // No smoothing: each picture pixel becomes a block of device pixels.
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  // The printable area in device pixels, the same units in which PrintPicture takes its
  // destination rectangle.
  const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
  printer_ = std::move(printer);
  print_painter_ = std::move(painter);
  return PrinterPage{page.width(), page.height()};
}

void DesktopHost::PrintPicture(const PrintedPicture& p) {
  if (print_painter_ == nullptr) return HeadlessHost::PrintPicture(p);
  if (p.pixels == nullptr || p.width <= 0 || p.height <= 0) return;
  QImage image(p.width, p.height, QImage::Format_Indexed8);
  QList<QRgb> colours(256);
  // Qt's colours carry alpha in the top byte, so it is filled to make each entry opaque:
  // 0x00FF8000 becomes 0xFFFF8000. The palette must hold 256 entries.
  for (int i = 0; i < 256; ++i) colours[i] = 0xFF000000u | p.palette[i];
  image.setColorTable(colours);
  // With a height of 3, image row 0 takes stored row 2. Rows are copied one by one because the
  // stride of the source may differ from the image's own aligned row length.
  for (int y = 0; y < p.height; ++y) {
    // The picture is stored bottom row first.
    std::copy_n(p.pixels + static_cast<size_t>(p.height - 1 - y) * static_cast<size_t>(p.stride),
                p.width, image.scanLine(y));
  }
  print_painter_->drawImage(QRect(p.left, p.top, p.dest_width, p.dest_height), image);
}

// The painter is ended and released before the printer, because it must not outlive the device it
// paints on; ending it also finishes the print job.
void DesktopHost::EndPrint() {
  if (print_painter_ == nullptr) return HeadlessHost::EndPrint();
  print_painter_->end();
  print_painter_.reset();
  printer_.reset();
}

}  // namespace kolvo
