#pragma once
// Splits a program source (UTF-8) into tokens with their positions.
#include <string>
#include <string_view>
#include <vector>

#include "tools/builder/build_error.h"

namespace kolvo::builder {

enum class TokenKind {
  kIdentifier,  // a word (letters, digits, '_') or a run of operator characters
  kNumber,      // as written: digits, optional sign, point and exponent
  kString,      // the decoded text (UTF-8)
  kColor,       // '#' followed by the word: six hex digits or a colour name
  kCode,        // '@' followed by a FuncCode number; text holds the digits
  kPunct,       // one of ( ) { } [ ] , : . ~ and the symbols "=" and "->"
  kEnd,
};

struct Token {
  TokenKind kind;
  std::string text;
  SourcePos pos;

  bool Is(TokenKind k, std::string_view t) const { return kind == k && text == t; }
  bool IsPunct(std::string_view t) const { return Is(TokenKind::kPunct, t); }
  bool IsWord(std::string_view t) const { return Is(TokenKind::kIdentifier, t); }
};

// Throws BuildError (with `file_name`) on a malformed token.
std::vector<Token> Tokenize(std::string_view source, const std::string& file_name);

}  // namespace kolvo::builder
