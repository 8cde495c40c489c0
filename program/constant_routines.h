#pragma once
// The routines of constants and default values that the compiler emits
// itself: a number constant holds its double in p1 (low half) and p2 (high
// half); the logical constants; the empty values that stand in for missing
// object parameters. Text constants and the default map are variable reads
// (core/variable_access.h).
#include <cstdint>
#include <span>

#include "base/code.h"
#include "program/routine_table.h"

namespace kolvo {

double NumberConstantRoutine();
// The two halves of a number constant's item.
void SplitNumberConstant(double value, int32_t* p1, int32_t* p2);
double JoinNumberConstant(int32_t p1, int32_t p2);

uint8_t TrueRoutine();
uint8_t FalseRoutine();

void EmptyTextRoutine(TextValue& result);
void EmptyIconRoutine(IconValue& result);
void EmptyPictureRoutine(PictureValue& result);
void EmptyMapRoutine(MapValue& result);
void EmptySpriteRoutine(SpriteValue& result);
void EmptySoundRoutine(SoundValue& result);
void EmptyMusicRoutine(MusicValue& result);

// The empty value of an object type (kText .. kMusic); null otherwise.
Routine EmptyValueRoutineFor(CodeType type);

// The logical constants (65, 66) and the commands that only evaluate their
// operand (480, 768).
std::span<const RoutineBinding> ConstantBindings();

}  // namespace kolvo
