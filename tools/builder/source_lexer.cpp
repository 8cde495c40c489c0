/*
 * Turns source text into a flat list of tokens in one forward pass. Tokenize runs a Lexer whose
 * loop skips blanks and comments, notes the position and lets Next pick the token kind from the
 * first characters. All scanning shares one byte offset with its line and column, and only Advance
 * moves them, so error positions stay in step with the text. Numbers and names keep their source
 * spelling, while escapes in texts are decoded here. The first error throws BuildError, so a
 * returned list is complete and ends with a kEnd token.
 */
#include "tools/builder/source_lexer.h"

#include <cctype>

namespace kolvo::builder {
namespace {

// The cast matters: isalpha and isalnum are undefined for negative values, which a byte of 0x80 or
// more can be where char is signed.
bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsOperatorChar(char c) {
  // The view leaves out the literal's closing NUL, so the '\0' that Peek gives at the end is no
  // operator and ends a run.
  return std::string_view("+-*/<>=!&|^%?").find(c) != std::string_view::npos;
}

class Lexer {
 public:
  Lexer(std::string_view source, const std::string& file) : src_(source), file_(file) {}

  std::vector<Token> Run() {
    std::vector<Token> tokens;
    while (true) {
      SkipSpaceAndComments();
      SourcePos pos{line_, column_};
      // Tests the offset rather than Peek() == '\0', because a NUL byte inside the source reads
      // the same and must reach Next as an error.
      if (at_ >= src_.size()) {
        tokens.push_back({TokenKind::kEnd, "", pos});
        return tokens;
      }
      tokens.push_back(Next(pos));
    }
  }

 private:
  // Gives '\0' past the end, so lookahead needs no bounds check of its own.
  char Peek(size_t ahead = 0) const {
    return at_ + ahead < src_.size() ? src_[at_ + ahead] : '\0';
  }

  // Needs at_ to be inside the source; callers look at the current character first.
  void Advance() {
    char c = src_[at_++];
    if (c == '\n') {
      ++line_;
      column_ = 1;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++column_;  // continuation bytes of UTF-8 do not start a character
    }
  }

  [[noreturn]] void Fail(SourcePos pos, const std::string& message) const {
    throw BuildError(file_, pos, message);
  }

  void SkipSpaceAndComments() {
    while (at_ < src_.size()) {
      char c = Peek();
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        Advance();
      } else if (c == '/' && Peek(1) == '/') {
        while (at_ < src_.size() && Peek() != '\n') Advance();
      } else {
        return;
      }
    }
  }

  // A minus directly before a digit or a fraction belongs to the number, so "a-3" lexes as the
  // name a and the number -3, while "a - 3" has a separate operator.
  bool NumberStartsHere() const {
    char c = Peek();
    if (IsDigit(c)) return true;
    if (c == '.' && IsDigit(Peek(1))) return true;
    if (c == '-') return IsDigit(Peek(1)) || (Peek(1) == '.' && IsDigit(Peek(2)));
    return false;
  }

  Token Next(SourcePos pos) {
    char c = Peek();
    // Must come before the operator and punctuation tests, which would otherwise take the '-' of
    // "-3" or the '.' of ".5".
    if (NumberStartsHere()) return LexNumber(pos);
    if (IsWordStart(c)) {
      size_t start = at_;
      while (IsWordChar(Peek())) Advance();
      return {TokenKind::kIdentifier, std::string(src_.substr(start, at_ - start)), pos};
    }
    if (c == '"') return LexString(pos);
    if (c == '#' || c == '@') {
      Advance();
      size_t start = at_;
      while (IsWordChar(Peek())) Advance();
      std::string word(src_.substr(start, at_ - start));
      if (word.empty()) Fail(pos, std::string("expected a ") + (c == '#' ? "colour" : "FuncCode number") + " after '" + c + "'");
      if (c == '@') {
        // Only the '@' form is limited to digits; "#zz" still becomes a kColor token.
        for (char d : word) {
          if (!IsDigit(d)) Fail(pos, "a FuncCode after '@' is a number, not '" + word + "'");
        }
        return {TokenKind::kCode, word, pos};
      }
      return {TokenKind::kColor, word, pos};
    }
    // Taken before the operator run, which would return "->" as an identifier.
    if (c == '-' && Peek(1) == '>') {
      Advance();
      Advance();
      return {TokenKind::kPunct, "->", pos};
    }
    if (IsOperatorChar(c)) {
      size_t start = at_;
      // "<=-3" stops at the minus and gives "<=" and then -3. The at_ > start test guarantees
      // progress: on "-.x", which is no number, a break at the first character would yield empty
      // tokens forever.
      while (IsOperatorChar(Peek())) {
        // "x=-3": the sign belongs to the number.
        if (at_ > start && Peek() == '-' && (IsDigit(Peek(1)) || Peek(1) == '.')) break;
        Advance();
      }
      std::string text(src_.substr(start, at_ - start));
      // Only a lone "=" is punctuation; other runs, "==" included, come out as identifiers.
      if (text == "=") return {TokenKind::kPunct, text, pos};
      return {TokenKind::kIdentifier, text, pos};
    }
    if (std::string_view("(){}[],:.~").find(c) != std::string_view::npos) {
      Advance();
      return {TokenKind::kPunct, std::string(1, c), pos};
    }
    // Control and non-ASCII bytes are reported by number, since one byte of a UTF-8 character
    // would garble the message.
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
      Fail(pos, "unexpected character (byte " + std::to_string(static_cast<unsigned char>(c)) + ")");
    }
    Fail(pos, std::string("unexpected character '") + c + "'");
  }

  Token LexNumber(SourcePos pos) {
    size_t start = at_;
    if (Peek() == '-') Advance();
    while (IsDigit(Peek())) Advance();
    // The dot is taken only with a digit after it, so "5." gives the number 5 and then a '.'
    // token.
    if (Peek() == '.' && IsDigit(Peek(1))) {
      Advance();
      while (IsDigit(Peek())) Advance();
    }
    if (Peek() == 'e' || Peek() == 'E') {
      size_t sign = (Peek(1) == '+' || Peek(1) == '-') ? 1 : 0;
      // Without a digit the 'e' stays unread, and "2e+" then fails below as malformed.
      if (IsDigit(Peek(1 + sign))) {
        Advance();
        if (sign) Advance();
        while (IsDigit(Peek())) Advance();
      }
    }
    if (IsWordChar(Peek())) {
      size_t end = at_;
      while (end < src_.size() && IsWordChar(src_[end])) ++end;
      Fail(pos, "malformed number '" + std::string(src_.substr(start, end - start)) +
                    "': a number is digits with an optional fraction and exponent (2.5, 1e-3), "
                    "and a name does not start with a digit");
    }
    return {TokenKind::kNumber, std::string(src_.substr(start, at_ - start)), pos};
  }

  int HexValue(char c) const {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Writes one code point as one to four bytes; 0xE9 becomes C3 A9 (0xC0 | 3, 0x80 | 0x29).
  static void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  Token LexString(SourcePos pos) {
    Advance();  // opening quote
    std::string text;
    while (true) {
      if (at_ >= src_.size() || Peek() == '\n') Fail(pos, "unterminated text");
      char c = Peek();
      if (c == '"') {
        Advance();
        return {TokenKind::kString, text, pos};
      }
      if (c != '\\') {
        text += c;
        Advance();
        continue;
      }
      // Errors in an escape point at its backslash instead of the opening quote.
      SourcePos escape_pos{line_, column_};
      Advance();
      char e = Peek();
      if (at_ >= src_.size() || e == '\n' || e == '\r') {
        Fail(escape_pos, "a backslash at the end of the line: a text stays on one line (write \\r\\n for a line end)");
      }
      Advance();
      switch (e) {
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        case 't': text += '\t'; break;
        case '\\': text += '\\'; break;
        case '"': text += '"'; break;
        // Takes no further digits: "\012" is a NUL followed by "12".
        case '0': text += '\0'; break;
        case 'x': {
          // HexValue is -1 for the '\0' past the end too, so an escape cut short fails here.
          int hi = HexValue(Peek()), lo = HexValue(Peek(1));
          if (hi < 0 || lo < 0) Fail(escape_pos, "\\x needs two hex digits");
          Advance();
          Advance();
          // \xHH is a code point, so that the text stays UTF-8 until it is
          // converted into the language block's code page.
          AppendUtf8(text, static_cast<uint32_t>(hi * 16 + lo));
          break;
        }
        case 'u': {
          uint32_t cp = 0;
          for (int i = 0; i < 4; ++i) {
            int v = HexValue(Peek());
            if (v < 0) Fail(escape_pos, "\\u needs four hex digits");
            cp = cp * 16 + static_cast<uint32_t>(v);
            Advance();
          }
          // Surrogates have no valid UTF-8 form; characters above U+FFFF are written directly in
          // the text.
          if (cp >= 0xD800 && cp < 0xE000) Fail(escape_pos, "\\u of a surrogate");
          AppendUtf8(text, cp);
          break;
        }
        default:
          if (static_cast<unsigned char>(e) < 0x20) Fail(escape_pos, "unknown escape (a backslash before byte " + std::to_string(static_cast<unsigned char>(e)) + ")");
          Fail(escape_pos, std::string("unknown escape '\\") + e + "'");
      }
    }
  }

  // The view and the file name reference own nothing, so both must outlive the Lexer.
  std::string_view src_;
  const std::string& file_;
  size_t at_ = 0;
  int line_ = 1;
  int column_ = 1;
};

}  // namespace

std::vector<Token> Tokenize(std::string_view source, const std::string& file_name) {
  return Lexer(source, file_name).Run();
}

}  // namespace kolvo::builder
