// Lookups over the function code table (the data is in func_code_table.cpp).
#include "base/func_codes.h"

#include <algorithm>

namespace kolvo {

namespace {
constexpr char kCodeTypeLetters[kCodeTypeCount] = {'C', 'N', 'L', 'T', 'I',
                                                   'P', 'M', 'S', 'W', 'U'};
constexpr std::string_view kCodeTypeNames[kCodeTypeCount] = {
    "command", "number", "logic", "text", "icon", "picture", "map", "sprite", "sound", "music"};

constexpr int TypeIndex(CodeType type) { return static_cast<int>(type); }
}  // namespace

char CodeTypeLetter(CodeType type) {
  const int index = TypeIndex(type);
  return index >= 0 && index < kCodeTypeCount ? kCodeTypeLetters[index] : '?';
}

std::optional<CodeType> CodeTypeFromLetter(char letter) {
  for (int index = 0; index < kCodeTypeCount; ++index) {
    if (kCodeTypeLetters[index] == letter) return static_cast<CodeType>(index);
  }
  return std::nullopt;
}

std::string_view CodeTypeName(CodeType type) {
  const int index = TypeIndex(type);
  return index >= 0 && index < kCodeTypeCount ? kCodeTypeNames[index] : std::string_view();
}

const FuncCodeInfo* FindFuncCode(int code) {
  const std::span<const FuncCodeInfo> all = AllFuncCodes();
  const auto found = std::lower_bound(
      all.begin(), all.end(), code,
      [](const FuncCodeInfo& info, int wanted) { return info.code < wanted; });
  return found != all.end() && found->code == code ? &*found : nullptr;
}

const FuncCodeInfo* FindFuncCodeByName(std::string_view name) {
  const std::span<const FuncCodeInfo> all = AllFuncCodes();
  const std::span<const uint16_t> order = detail::FuncCodeNameOrder();
  const auto found = std::lower_bound(
      order.begin(), order.end(), name,
      [&all](uint16_t position, std::string_view wanted) { return all[position].name < wanted; });
  if (found == order.end() || all[*found].name != name) return nullptr;
  return &all[*found];
}

const FuncLayout* FindFuncLayout(int code, CodeType context) {
  const FuncCodeInfo* info = FindFuncCode(code);
  return info != nullptr ? info->LayoutIn(context) : nullptr;
}

bool IsAcceptedIn(int code, CodeType context) { return FindFuncLayout(code, context) != nullptr; }

const FuncParameter* FindParameter(const FuncLayout& layout, int parameter_code) {
  for (const FuncParameter& parameter : layout.Parameters()) {
    if (parameter.code == parameter_code) return &parameter;
  }
  return nullptr;
}

}  // namespace kolvo
