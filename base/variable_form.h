#pragma once
// The four ways compiled code addresses a variable; the variable access
// routines and the sprite properties are laid out by them.
#include <cstdint>

namespace kolvo {

enum class VariableForm : uint8_t {
  kGlobal,
  kGlobalListElement,
  kLocal,
  kLocalListElement,
};
constexpr int kVariableFormCount = 4;

}  // namespace kolvo
