#pragma once
// The function code table as a user reads it: the source form of an element
// in each context, the listing of `kolvo-build --list` and docs/elements.md,
// and the nearest known name for a misspelt one.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/func_codes.h"

namespace kolvo::builder {

// The operator names accepted besides the table's names: "-" is subtract,
// ">" greater, and so on. Null when `name` is no such alias.
const FuncCodeInfo* FindOperatorAlias(std::string_view name);
// The aliases of a code, as "-" or "<=", empty for most codes.
std::vector<std::string_view> OperatorAliasesOf(int code);

// The element by name or alias, null when there is none.
const FuncCodeInfo* FindElementByName(std::string_view name);

// How an element is written in one context: "sqrt(number)",
// "line(graph_color(number = 16777215), ...)", "if(if_cond(logic = true), then { commands }, ...)".
std::string ElementForm(const FuncCodeInfo& info, const FuncLayout& layout);
// "a number", "a logic value", "commands": what a context or an operand is.
std::string TypePhrase(CodeType type);
// The parameter's form: "line_x1(number = 0)", "then { commands }".
std::string ParameterForm(const FuncParameter& parameter);

// Levenshtein distance, for "did you mean".
int EditDistance(std::string_view a, std::string_view b);
// The candidate nearest to `name` when it is near enough to be a likely slip.
std::optional<std::string> NearestName(std::string_view name, const std::vector<std::string>& candidates);
// Nearest element, parameter or alias name of the table.
std::optional<std::string> NearestTableName(std::string_view name);

// kolvo-build --list: every element and parameter whose name holds `pattern`
// (all when empty), one block each. Returns the number listed.
int WriteElementList(std::ostream& out, std::string_view pattern);
// docs/elements.md, the whole table.
void WriteElementsMarkdown(std::ostream& out);

}  // namespace kolvo::builder
