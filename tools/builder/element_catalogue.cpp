#include "tools/builder/element_catalogue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kolvo::builder {
namespace {

struct Alias {
  std::string_view name;
  int code;
};

// Operators a user writes without thinking of the table's names.
constexpr Alias kAliases[] = {
    {"-", 40},  {"=", 29}, {"<>", 30}, {"!=", 30}, {">=", 31}, {"<=", 32},
    {">", 33},  {"%", 89}, {"&&", 35}, {"||", 36}, {"!", 38},
};

std::string Number(double value) {
  if (value == static_cast<double>(static_cast<int64_t>(value)) && value > -1e15 && value < 1e15) {
    return std::to_string(static_cast<int64_t>(value));
  }
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  // The shortest text that reads back the same, as 0.5 rather than 0.50000000000000000.
  for (int precision = 1; precision <= 17; ++precision) {
    char shorter[40];
    std::snprintf(shorter, sizeof shorter, "%.*g", precision, value);
    if (std::strtod(shorter, nullptr) == value) return shorter;
  }
  return buffer;
}

std::string ContextNames(const FuncCodeInfo& info) {
  std::string out;
  for (const FuncLayout& layout : info.Layouts()) {
    if (!out.empty()) out += ", ";
    out += CodeTypeName(layout.context);
  }
  return out;
}

bool Matches(const FuncCodeInfo& info, std::string_view pattern) {
  if (pattern.empty()) return true;
  if (info.name.find(pattern) != std::string_view::npos) return true;
  for (std::string_view alias : OperatorAliasesOf(info.code)) {
    if (alias == pattern) return true;
  }
  return std::to_string(info.code) == pattern;
}

// The elements that take a parameter, for its entry.
std::string UsersOf(int parameter_code) {
  std::string out;
  for (const FuncCodeInfo& info : AllFuncCodes()) {
    bool uses = false;
    for (const FuncLayout& layout : info.Layouts()) uses = uses || FindParameter(layout, parameter_code);
    if (!uses) continue;
    if (!out.empty()) out += ", ";
    out += info.name;
  }
  return out;
}

const FuncParameter* FirstUse(int parameter_code) {
  for (const FuncCodeInfo& info : AllFuncCodes()) {
    for (const FuncLayout& layout : info.Layouts()) {
      if (const FuncParameter* parameter = FindParameter(layout, parameter_code)) return parameter;
    }
  }
  return nullptr;
}

std::string_view DescriptionOr(int code, std::string_view fallback) {
  std::string_view text = FuncCodeDescription(code);
  return text.empty() ? fallback : text;
}

}  // namespace

const FuncCodeInfo* FindOperatorAlias(std::string_view name) {
  for (const Alias& alias : kAliases) {
    if (alias.name == name) return FindFuncCode(alias.code);
  }
  return nullptr;
}

std::vector<std::string_view> OperatorAliasesOf(int code) {
  std::vector<std::string_view> out;
  for (const Alias& alias : kAliases) {
    if (alias.code == code) out.push_back(alias.name);
  }
  return out;
}

const FuncCodeInfo* FindElementByName(std::string_view name) {
  if (const FuncCodeInfo* info = FindFuncCodeByName(name)) return info;
  return FindOperatorAlias(name);
}

std::string TypePhrase(CodeType type) {
  switch (type) {
    case CodeType::kCommand: return "commands";
    case CodeType::kLogic: return "a logical";
    case CodeType::kIcon: return "an icon";
    default: return "a " + std::string(CodeTypeName(type));
  }
}

std::string SourceTypeName(CodeType type);

std::string ParameterForm(const FuncParameter& parameter) {
  const FuncCodeInfo* info = FindFuncCode(parameter.code);
  std::string name = info ? std::string(info->name) : "@" + std::to_string(parameter.code);
  switch (parameter.type) {
    case CodeType::kCommand: return name + " { commands }";
    case CodeType::kNumber: return name + "(number = " + Number(parameter.default_value) + ")";
    case CodeType::kLogic: return name + "(logical = " + (parameter.DefaultLogic() ? "true" : "false") + ")";
    default: return name + "(" + SourceTypeName(parameter.type) + ")";
  }
}

// The type as a source names it: "logical" like the variables' keyword.
std::string SourceTypeName(CodeType type) {
  return type == CodeType::kLogic ? "logical" : std::string(CodeTypeName(type));
}

std::string ElementForm(const FuncCodeInfo& info, const FuncLayout& layout) {
  const std::string name(info.name);
  const std::string operand = SourceTypeName(layout.operand_type);
  std::string form;
  switch (layout.kind) {
    case LayoutKind::kNone: form = name; break;
    case LayoutKind::kOperand: form = name + "(" + operand + ")"; break;
    case LayoutKind::kOptionalOperand: form = name + " or " + name + "(" + operand + ")"; break;
    case LayoutKind::kOperandList: form = name + "(" + operand + ", " + operand + ", ...)"; break;
    case LayoutKind::kVariableRead: return "the name of " + TypePhrase(layout.context) + " variable";
    case LayoutKind::kVariableAssign: return "NAME(" + operand + "): assigns a variable";
    case LayoutKind::kCall: return "a function's name, with NAME(value) for its variables";
    case LayoutKind::kConstant: return name + " (= " + Number(layout.constant) + ")";
    case LayoutKind::kTextNumber: return "a number as written (42, -2.5, 1e3), or num[name \"0,5\"]";
    case LayoutKind::kColorConstant: return "#RRGGBB, #transparent or #shadow";
    case LayoutKind::kCase:
      return "case { case_selector(number) case_branch { case_value(number) ... commands } case_default { commands } }";
  }
  if (layout.parameter_count > 0) {
    form = name + "(";
    bool first = true;
    for (const FuncParameter& parameter : layout.Parameters()) {
      if (!first) form += ", ";
      first = false;
      form += ParameterForm(parameter);
    }
    form += ")";
  }
  return form;
}

int EditDistance(std::string_view a, std::string_view b) {
  std::vector<int> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (size_t j = 1; j <= b.size(); ++j) {
      int above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::optional<std::string> NearestName(std::string_view name, const std::vector<std::string>& candidates) {
  // A slip is a few letters; a third of the name at most, so that short names
  // are not matched to everything.
  const int limit = std::max(1, static_cast<int>(name.size()) / 3);
  std::optional<std::string> best;
  int best_distance = limit + 1;
  for (const std::string& candidate : candidates) {
    if (candidate == name) continue;
    int distance = EditDistance(name, candidate);
    // A name that is a word of the candidate (sqrt in number_sqrt) is near too.
    if (distance > limit && name.size() >= 4 && candidate.find(name) != std::string::npos) distance = limit;
    if (distance < best_distance) {
      best_distance = distance;
      best = candidate;
    }
  }
  return best;
}

std::optional<std::string> NearestTableName(std::string_view name) {
  static const std::vector<std::string> kNames = [] {
    std::vector<std::string> names;
    for (const FuncCodeInfo& info : AllFuncCodes()) {
      if (info.IsElement() || info.IsParameter()) names.emplace_back(info.name);
    }
    return names;
  }();
  return NearestName(name, kNames);
}

int WriteElementList(std::ostream& out, std::string_view pattern) {
  int listed = 0;
  for (const FuncCodeInfo& info : AllFuncCodes()) {
    if (!(info.IsElement() || info.IsParameter()) || !Matches(info, pattern)) continue;
    ++listed;
    out << info.name << "  @" << info.code;
    for (std::string_view alias : OperatorAliasesOf(info.code)) out << "  alias " << alias;
    out << "\n  " << DescriptionOr(info.code, "(no description yet)") << "\n";
    for (const FuncLayout& layout : info.Layouts()) {
      out << "  as " << TypePhrase(layout.context) << ": " << ElementForm(info, layout) << "\n";
    }
    if (info.IsParameter()) {
      const FuncParameter* parameter = FirstUse(info.code);
      out << "  parameter";
      if (parameter) out << " " << ParameterForm(*parameter);
      out << " of " << UsersOf(info.code) << "\n";
    }
  }
  return listed;
}

void WriteElementsMarkdown(std::ostream& out) {
  out << "# Elements\n\n"
         "<!-- Made from the function code table (base/func_code_table.cpp) by\n"
         "     `kolvo-build --elements-md > docs/elements.md`; do not edit by hand. -->\n\n"
         "Every element a program can use, by name and FuncCode. An element is written\n"
         "in a body as its name, with its operand in parentheses and its named\n"
         "parameters as children named after the parameter (see docs/source-format.md):\n"
         "`line(line_x1(0), line_y1(0), line_x2(3), line_y2(2))`. A parameter left out\n"
         "takes its default. **Contexts** say where the element compiles: as a command in\n"
         "a body, or as a value of a type where that type is wanted. Coordinates and\n"
         "sizes are in tiles (32 pixels), x from the left, y upwards from the bottom\n"
         "row; angles in radians; times in seconds unless a line says otherwise; colours\n"
         "are colour numbers (`#RRGGBB` constants or `color_rgb`). `kolvo-build --list\n"
         "WORD` prints the entries whose name holds WORD.\n\n";
  out << "| name | code | contexts and forms | what it does |\n|---|---|---|---|\n";
  auto escape = [](std::string text) {
    std::string out;
    for (char c : text) {
      if (c == '|') out += "\\|";
      else out += c;
    }
    return out;
  };
  for (const FuncCodeInfo& info : AllFuncCodes()) {
    if (!info.IsElement()) continue;
    std::string name = "`" + std::string(info.name) + "`";
    for (std::string_view alias : OperatorAliasesOf(info.code)) name += " `" + std::string(alias) + "`";
    std::string forms;
    for (const FuncLayout& layout : info.Layouts()) {
      if (!forms.empty()) forms += "<br>";
      forms += std::string(CodeTypeName(layout.context)) + ": `" + ElementForm(info, layout) + "`";
    }
    out << "| " << escape(name) << " | " << info.code << " | " << escape(forms) << " | "
        << escape(std::string(DescriptionOr(info.code, "(no description yet)"))) << " |\n";
  }
  out << "\n## Named parameters\n\n"
         "| name | code | type and default | of | what it supplies |\n|---|---|---|---|---|\n";
  for (const FuncCodeInfo& info : AllFuncCodes()) {
    if (!info.IsParameter()) continue;
    const FuncParameter* parameter = FirstUse(info.code);
    out << "| `" << info.name << "` | " << info.code << " | `" << (parameter ? escape(ParameterForm(*parameter)) : "")
        << "` | " << UsersOf(info.code) << " | "
        << escape(std::string(DescriptionOr(info.code, "(no description yet)"))) << " |\n";
  }
  out << "\nThe defaults above are those of the parameter's first element; where\n"
         "another element gives the same parameter another default, `kolvo-build --list\n"
         "NAME` shows it in that element's form.\n";
  (void)ContextNames;
}

}  // namespace kolvo::builder
