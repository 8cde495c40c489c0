// The element routines of the file manager, the file aliases and the sprite
// files read and written through it.
#include <cmath>
#include <span>

#include "base/code.h"
#include "base/number_conversion.h"
#include "base/routine_binding.h"
#include "system/file_aliases.h"
#include "system/file_error.h"
#include "system/file_manager.h"
#include "system/system_bindings.h"
#include "values/sprite_file.h"
#include "values/sprite_value.h"

namespace kolvo {

namespace {

// The operand is evaluated to the end before the file function that takes it starts. Operands may
// themselves be elements that read files or move positions, so a written line can be one just
// read.
TextValue TextOperand() {
  TextValue text;
  EvaluateText(text);
  return text;
}

// ---- names, positions, the error flag and the text length ----

void SetReadNameRoutine() { SetReadName(TextOperand()); }
void SetWriteNameRoutine() { SetWriteName(TextOperand()); }
void ReadNameRoutine(TextValue& result) { result = Files.read_name; }
void WriteNameRoutine(TextValue& result) { result = Files.write_name; }

// NumberToInt gives an int, so a program can set positions up to 2147483647; reading and writing
// can carry the 64-bit position further.
void SetReadPositionRoutine() { SetReadPosition(NumberToInt(EvaluateNumber())); }
void SetWritePositionRoutine() { SetWritePosition(NumberToInt(EvaluateNumber())); }
double ReadPositionNumber() { return static_cast<double>(Files.read_position); }
double WritePositionNumber() { return static_cast<double>(Files.write_position); }

void SetErrorRoutine() {
  // The file manager never clears the flag itself; an earlier failure stays visible after later
  // successes, so a program can test once after several steps.
  if (EvaluateLogic() != 0) {
    SetFileError();
  } else {
    ClearFileError();
  }
}
uint8_t ErrorLogic() { return TestFileError() ? 1 : 0; }

void SetTextLengthRoutine() { Files.text_length = std::max(1, NumberToInt(EvaluateNumber())); }
double TextLengthNumber() { return Files.text_length; }
uint8_t SixteenBitTextLogic() { return 0; }

void SetSizeRoutine() { SetWriteFileSize(NumberToInt(EvaluateNumber())); }
// A failure and an empty file both give 0, and only the error flag tells them apart. The call also
// writes out the pending bytes.
double SizeNumber() {
  const int64_t size = ReadFileSize();
  return size < 0 ? 0.0 : static_cast<double>(size);
}

// ---- typed reads ----

template <int kBytes, bool kSigned>
double ReadIntegerNumber() {
  // The table uses at most 4 bytes, so each value is exact as a double.
  return static_cast<double>(ReadFileInteger(kBytes, kSigned));
}
double ReadFloat32Number() { return ReadFileFloat32(); }
double ReadFloat64Number() { return ReadFileFloat64(); }
// Any byte from 1 to 255 is true. A 0 byte and the -1 of a failed read both give 0, the latter
// with the error flag set.
uint8_t ReadBoolLogic() { return ReadFileByte() > 0 ? 1 : 0; }
void ReadTextZeroRoutine(TextValue& result) { result = ReadFileTextZero(); }
void ReadLineRoutine(TextValue& result) { result = ReadFileLine(); }
void ReadTextFixedRoutine(TextValue& result) { result = ReadFileTextFixed(); }

// ---- typed writes ----

template <int kBytes, bool kSigned>
void WriteIntegerRoutine() {
  // The number is saturated, not wrapped: 200 goes out as 127 from the signed one-byte form and as
  // 200 from the unsigned one, where -5 goes out as 0.
  WriteFileInteger(EvaluateNumber(), kBytes, kSigned);
}
void WriteFloat32Routine() { WriteFileFloat32(EvaluateNumber()); }
void WriteFloat64Routine() { WriteFileFloat64(EvaluateNumber()); }
void WriteBoolRoutine() { WriteFileByte(EvaluateLogic() != 0 ? 1 : 0); }
void WriteTextZeroRoutine() { WriteFileTextZero(TextOperand()); }
void WriteLineRoutine() { WriteFileLine(TextOperand()); }
void WriteTextFixedRoutine() { WriteFileTextFixed(TextOperand()); }

// ---- whole files ----

uint8_t CreateFileLogic() { return CreateFileNamed(TextOperand()) ? 1 : 0; }
uint8_t CreateDirectoryLogic() { return CreateDirectoryNamed(TextOperand()) ? 1 : 0; }
uint8_t DeleteFileLogic() { return DeleteFileNamed(TextOperand()) ? 1 : 0; }
// A plain no leaves the error flag alone, unlike a failed create or delete.
uint8_t ExistsLogic() { return FileNameExists(TextOperand()) ? 1 : 0; }
// Takes no operand: source and target are the names set earlier. With both names set, both
// positions end at 0, whether or not the copy succeeds.
uint8_t CopyFileLogic() { return CopyReadFileToWriteName() ? 1 : 0; }
uint8_t MoveFileLogic() { return MoveReadFileToWriteName() ? 1 : 0; }

// The routines take no arguments, so the element's number is fixed at compile time, with one
// instance for each table row; ReadFileHasAttribute picks the attribute by it.
template <int kCode>
uint8_t AttributeLogic() {
  return ReadFileHasAttribute(kCode) ? 1 : 0;
}
template <int kCode>
double TimeNumber() {
  return ReadFileTime(kCode);
}

// ---- the current directory's volume and the file list ----

double DiskTotalNumber() { return DiskTotalBytes(); }
double DiskFreeNumber() { return DiskFreeBytes(); }
double VolumeSerialNumberRoutine() { return VolumeSerialNumber(); }
void VolumeLabelRoutine(TextValue& result) { result = VolumeLabel(); }
double DriveTypeNumber() { return CurrentDriveType(); }
void FileListRoutine(TextValue& result) { result = FileList(TextOperand()); }
void FileListAllRoutine(TextValue& result) { result = FileList(TextValue()); }

// ---- sprite files ----

void LoadSpriteRoutine(SpriteValue& result) {
  // The stream holds no data of its own: it works on the current read position, so loading starts
  // wherever earlier reads left off and moves that same position.
  ReadFileStream in;
  if (!LoadSprite(result, in)) SetFileError();
}

void SaveSpriteRoutine() {
  SpriteValue sprite;
  // Evaluated before the first byte is written, since the operand may itself load a sprite or move
  // the write position.
  EvaluateSprite(sprite);
  WriteFileStream out;
  if (!SaveSprite(sprite, out)) SetFileError();
}

using namespace binding_contexts;
constexpr CodeType kS = CodeType::kSprite;

// The routine's signature must fit the context of its row: kL returns uint8_t, kN double, kT fills
// a TextValue, kS a SpriteValue, and kC returns nothing. A number with two rows works both ways:
// 474 writes a text as kC and reads one as kT. Only 642 fills the last column, with a form that
// evaluates no operand.
constexpr RoutineBinding kFileBindings[] = {
    {439, kL, CreateFileLogic, Routine()},
    {440, kL, CreateDirectoryLogic, Routine()},
    {441, kL, DeleteFileLogic, Routine()},
    {442, kL, ExistsLogic, Routine()},
    {444, kN, DiskTotalNumber, Routine()},
    {445, kN, DiskFreeNumber, Routine()},
    {446, kT, VolumeLabelRoutine, Routine()},
    {447, kN, VolumeSerialNumberRoutine, Routine()},
    {448, kC, SetReadNameRoutine, Routine()},
    {448, kT, ReadNameRoutine, Routine()},
    {449, kC, SetWriteNameRoutine, Routine()},
    {449, kT, WriteNameRoutine, Routine()},
    {450, kL, CopyFileLogic, Routine()},
    {451, kL, MoveFileLogic, Routine()},
    {454, kL, AttributeLogic<454>, Routine()},
    {455, kL, AttributeLogic<455>, Routine()},
    {456, kL, AttributeLogic<456>, Routine()},
    {457, kL, AttributeLogic<457>, Routine()},
    {458, kL, AttributeLogic<458>, Routine()},
    {459, kL, AttributeLogic<459>, Routine()},
    {460, kL, AttributeLogic<460>, Routine()},
    {461, kL, AttributeLogic<461>, Routine()},
    {462, kN, TimeNumber<462>, Routine()},
    {463, kN, TimeNumber<463>, Routine()},
    {464, kN, TimeNumber<464>, Routine()},
    {466, kC, WriteIntegerRoutine<1, true>, Routine()},
    {466, kN, ReadIntegerNumber<1, true>, Routine()},
    {467, kC, WriteIntegerRoutine<1, false>, Routine()},
    {467, kN, ReadIntegerNumber<1, false>, Routine()},
    {468, kC, WriteIntegerRoutine<2, true>, Routine()},
    {468, kN, ReadIntegerNumber<2, true>, Routine()},
    {469, kC, WriteIntegerRoutine<2, false>, Routine()},
    {469, kN, ReadIntegerNumber<2, false>, Routine()},
    {470, kC, WriteIntegerRoutine<4, true>, Routine()},
    {470, kN, ReadIntegerNumber<4, true>, Routine()},
    {471, kC, WriteIntegerRoutine<4, false>, Routine()},
    {471, kN, ReadIntegerNumber<4, false>, Routine()},
    {472, kC, WriteFloat32Routine, Routine()},
    {472, kN, ReadFloat32Number, Routine()},
    {473, kC, WriteFloat64Routine, Routine()},
    {473, kN, ReadFloat64Number, Routine()},
    {474, kC, WriteTextZeroRoutine, Routine()},
    {474, kT, ReadTextZeroRoutine, Routine()},
    {475, kC, WriteLineRoutine, Routine()},
    {475, kT, ReadLineRoutine, Routine()},
    {476, kC, WriteTextFixedRoutine, Routine()},
    {476, kT, ReadTextFixedRoutine, Routine()},
    {481, kC, SetReadPositionRoutine, Routine()},
    {481, kN, ReadPositionNumber, Routine()},
    {482, kC, SetWritePositionRoutine, Routine()},
    {482, kN, WritePositionNumber, Routine()},
    {508, kC, SetSizeRoutine, Routine()},
    {508, kN, SizeNumber, Routine()},
    {509, kC, SetErrorRoutine, Routine()},
    {509, kL, ErrorLogic, Routine()},
    {510, kC, SetTextLengthRoutine, Routine()},
    {510, kN, TextLengthNumber, Routine()},
    {511, kN, DriveTypeNumber, Routine()},
    {514, kC, WriteIntegerRoutine<3, true>, Routine()},
    {514, kN, ReadIntegerNumber<3, true>, Routine()},
    {515, kC, WriteIntegerRoutine<3, false>, Routine()},
    {515, kN, ReadIntegerNumber<3, false>, Routine()},
    {632, kC, SaveSpriteRoutine, Routine()},
    {632, kS, LoadSpriteRoutine, Routine()},
    {642, kT, FileListRoutine, FileListAllRoutine},
    {729, kL, SixteenBitTextLogic, Routine()},
    {751, kC, WriteFileAliasRoutine, Routine()},
    {751, kT, ReadFileAliasRoutine, Routine()},
    {890, kC, WriteBoolRoutine, Routine()},
    {890, kL, ReadBoolLogic, Routine()},
};

}  // namespace

// The span points at the constant table itself, which exists for the whole run, so it may be kept
// without a copy.
std::span<const RoutineBinding> FileBindings() { return kFileBindings; }

}  // namespace kolvo
