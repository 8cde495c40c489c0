// The element routines of the message box, the input dialog, the open and
// save dialogs and printing.
#include <string>

#include "base/code.h"
#include "base/language.h"
#include "base/number_conversion.h"
#include "host/file_names.h"
#include "host/host.h"
#include "system/dialog_bindings.h"
#include "system/dialogs.h"
#include "system/printing.h"
#include "values/picture_value.h"
#include "values/text_value.h"

namespace kolvo {
namespace {

using namespace binding_contexts;
constexpr Routine kNone{};

// The length comes from the text and not from a terminator, so a zero byte inside is kept.
std::string Bytes(const TextValue& text) {
  return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

std::string EvaluateBytes() {
  TextValue text;
  EvaluateText(text);
  return Bytes(text);
}

TextValue ToText(const std::string& bytes) {
  return TextValue::FromBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// Takes five operands in order: caption, text, icon, buttons, default button. The number the host
// returns for the box is the element's value.
double MessageBoxRoutine() {
  MessageBoxRequest request;
  // CaptionBeforeCr returns a view into the temporary string from EvaluateBytes, which dies at the
  // end of this statement, so the copy has to be made here.
  request.caption = std::string(CaptionBeforeCr(EvaluateBytes()));
  request.text = EvaluateBytes();
  const int32_t icon = NumberToInt(EvaluateNumber());
  const int32_t buttons = NumberToInt(EvaluateNumber());
  const int32_t default_button = NumberToInt(EvaluateNumber());
  request.style = MessageBoxStyle(icon, buttons, default_button);
  request.code_page = Language.code_page;
  // Created after the last operand is evaluated, so the open mark covers only the time the host
  // shows the box.
  ModalBox modal;
  return CurrentHost().ShowMessageBox(request);
}

void MessageBoxCommand() { MessageBoxRoutine(); }

void InputDialogRoutine(TextValue& result) {
  InputDialogRequest request;
  request.caption = EvaluateBytes();
  // Each line takes one operand, so the size of request.lines fixes how many the element must
  // supply before the initial text.
  for (std::string& line : request.lines) line = EvaluateBytes();
  request.initial_text = EvaluateBytes();
  request.cancel_text = std::string(LanguageTable[Language.current_index].cancel_text);
  request.code_page = Language.code_page;
  std::optional<std::string> answer;
  {
    // The inner block ends the open mark as soon as the host returns, before the result is built.
    ModalBox modal;
    answer = CurrentHost().ShowInputDialog(request);
  }
  // No answer and an answer without characters both give an empty text.
  result = answer ? ToText(*answer) : TextValue();
}

// Open and save take the same operands, in the order title, filter names, patterns, initial file;
// kSave only sets the request's flag.
template <bool kSave>
void FileDialogRoutine(TextValue& result) {
  FileDialogRequest request;
  request.save = kSave;
  request.title = EvaluateBytes();
  const std::string names = EvaluateBytes();
  const std::string patterns = EvaluateBytes();
  const std::string initial = EvaluateBytes();
  // Read once, so that the names going to the dialog and the name coming back are converted with
  // the same code page.
  const uint32_t code_page = Language.code_page;
  const FileDialogSetup setup = SetUpFileDialog(
      initial, names, patterns, LanguageTable[Language.current_index].all_files_text);
  if (!setup.directory.empty()) {
    // A directory without a host path is treated as if none had been given.
    request.directory = HostPathOfCodePage(setup.directory, code_page).value_or(std::string());
  }
  request.file_name = setup.file_name;
  request.default_extension = setup.default_extension;
  request.filters = setup.filters;
  // The setup uses -1 when no filter fits; the request then gets the first filter.
  request.selected_filter = setup.selected_filter < 0 ? 0 : setup.selected_filter;
  request.code_page = code_page;
  std::optional<std::string> chosen;
  {
    ModalBox modal;
    chosen = CurrentHost().ShowFileDialog(request);
  }
  // The program sees a Windows name, as it would have on Windows.
  result = chosen ? ToText(WindowsNameInCodePage(*chosen, code_page)) : TextValue();
}

void PrintCommand() {
  PictureValue picture;
  EvaluatePicture(picture);
  PrintPicture(picture);
}

uint8_t PrintRoutine() {
  PictureValue picture;
  EvaluatePicture(picture);
  return PrintPicture(picture) ? 1 : 0;
}

// Elements 517 and 955 have two rows each: the command form drops the answer that the value form
// returns.
constexpr RoutineBinding kBindings[] = {
    {517, kC, Routine(MessageBoxCommand), kNone},
    {517, kN, Routine(MessageBoxRoutine), kNone},
    {524, kT, Routine(InputDialogRoutine), kNone},
    {715, kT, Routine(FileDialogRoutine<false>), kNone},
    {716, kT, Routine(FileDialogRoutine<true>), kNone},
    {955, kC, Routine(PrintCommand), kNone},
    {955, kL, Routine(PrintRoutine), kNone},
};

}  // namespace

std::span<const RoutineBinding> DialogBindings() { return kBindings; }

}  // namespace kolvo
