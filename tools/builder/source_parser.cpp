/*
 * Turns a program source into a ProgramSource by recursive descent, collecting several syntax
 * errors in one run. ParseProgram tokenizes the text; the parser then pairs the brackets and reads
 * one top-level definition after another. The reading methods share one position in the token list
 * and stop at a wrong token by throwing BuildError. That error is caught either in a function
 * body, where reading resumes behind the body, or in the loop over definitions, which skips to the
 * next one. Both ways of resuming need the bracket pairing done first, and the collected errors
 * are thrown together at the end.
 */
#include "tools/builder/source_parser.h"

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <optional>

#include "tools/builder/source_lexer.h"

namespace kolvo::builder {

// The words match the keywords in TypeKeyword, so an error message names a type as the source
// writes it.
const char* ValueTypeName(ValueType type) {
  switch (type) {
    case ValueType::kNumber: return "number";
    case ValueType::kLogical: return "logical";
    case ValueType::kText: return "text";
    case ValueType::kIcon: return "icon";
    case ValueType::kPicture: return "picture";
    case ValueType::kMap: return "map";
    case ValueType::kSprite: return "sprite";
    case ValueType::kSound: return "sound";
    case ValueType::kMusic: return "music";
  }
  return "?";
}

namespace {

// Matches the word exactly, upper and lower case distinct. The token kind is tested first, so a
// quoted text that happens to read "map" is not taken for a type.
std::optional<ValueType> TypeKeyword(const Token& token) {
  static const std::map<std::string, ValueType, std::less<>> kTypes = {
      {"number", ValueType::kNumber}, {"logical", ValueType::kLogical},
      {"text", ValueType::kText},     {"icon", ValueType::kIcon},
      {"picture", ValueType::kPicture}, {"map", ValueType::kMap},
      {"sprite", ValueType::kSprite}, {"sound", ValueType::kSound},
      {"music", ValueType::kMusic}};
  if (token.kind != TokenKind::kIdentifier) return std::nullopt;
  auto it = kTypes.find(token.text);
  if (it == kTypes.end()) return std::nullopt;
  return it->second;
}

// Words a token for an error message. The '#' of a colour and the '@' of a code are added here
// because token.text holds just what follows them; a text is named without its content.
std::string Describe(const Token& token) {
  switch (token.kind) {
    case TokenKind::kEnd: return "the end of the file";
    case TokenKind::kString: return "a text";
    case TokenKind::kNumber: return "'" + token.text + "'";
    case TokenKind::kColor: return "'#" + token.text + "'";
    case TokenKind::kCode: return "'@" + token.text + "'";
    default: return "'" + token.text + "'";
  }
}

// Reads one token list once. tokens_ must hold at least the final kEnd token, because Peek and
// Next stop on the last token instead of running past it.
class Parser {
 public:
  Parser(std::vector<Token> tokens, const std::string& file) : tokens_(std::move(tokens)), file_(file) {}

  ProgramSource Run() {
    ProgramSource program;
    program.file_name = file_;
    // Stands outside the try below: a BuildError about brackets leaves Run at once as the one
    // error, since resuming after an error counts on balanced brackets.
    MatchBrackets();
    try {
      while (Peek().kind != TokenKind::kEnd) {
        // Kept because the error may strike deep inside the definition's brackets; the skipping
        // counts the depth again from this first token.
        const size_t start = at_;
        try {
          ParseDefinition(program);
        } catch (const BuildError& error) {
          // When the list throws ErrorList::Full, the outer catch ends the loop and the errors
          // gathered so far go out through ThrowIfAny.
          errors_.Add(error);
          SkipToNextDefinition(start);
        }
      }
      // A missing main is reported only when nothing else went wrong, because a main that failed
      // to parse also leaves program.main unset. This error is not caught here and leaves Run
      // directly, with the position of the last token.
      if (!program.main && errors_.empty()) Fail(Peek().pos, "the program has no main function");
    } catch (const ErrorList::Full&) {
    }
    errors_.ThrowIfAny();
    return program;
  }

 private:
  // Deeper nesting than this is refused where it is reached, so that no input
  // can overflow the stack of the recursive parse and of the passes after it.
  static constexpr int kMaxNesting = 1000;

  // Counts one level for each running ParseFunction and ParseElement. They share the counter, so
  // nested functions and nested elements add up: level 1000 is accepted, level 1001 refused.
  struct DepthGuard {
    DepthGuard(Parser& parser, SourcePos pos) : parser_(parser) {
      if (++parser_.depth_ > kMaxNesting) {
        // A constructor that throws gets no destructor call, so the count is taken back by hand.
        // Otherwise each refusal would leave depth_ one too high for the definitions parsed after
        // the error.
        --parser_.depth_;
        parser_.Fail(pos, "nested more than " + std::to_string(kMaxNesting) + " levels deep");
      }
    }
    ~DepthGuard() { --parser_.depth_; }
    Parser& parser_;
  };

  // Pairs every bracket with its partner before parsing, so that a bracket
  // left open is reported where it opens, not at the end of the file.
  void MatchBrackets() {
    // One entry per token, so that a token's index leads straight to its partner's index. Entries
    // of tokens that are not brackets stay 0 and carry no meaning.
    partner_.assign(tokens_.size(), 0);
    std::vector<size_t> open;
    auto closer_of = [](const std::string& text) {
      return text == "(" ? ")" : text == "{" ? "}" : "]";
    };
    // A block whose closing brace stands at another indentation than the
    // line that opened it is where a closing brace is most likely missing.
    auto indent_of_line = [this](size_t i) {
      // The indentation is the column of the line's first token: for "main {" with main in column
      // 1 it is 1, wherever the brace stands.
      int line = tokens_[i].pos.line;
      size_t first = i;
      while (first > 0 && tokens_[first - 1].pos.line == line) --first;
      return tokens_[first].pos.column;
    };
    auto first_on_line = [this](size_t i) { return i == 0 || tokens_[i - 1].pos.line != tokens_[i].pos.line; };
    std::optional<size_t> suspect;
    for (size_t i = 0; i < tokens_.size(); ++i) {
      const Token& t = tokens_[i];
      if (t.kind != TokenKind::kPunct) continue;
      if (t.text == "(" || t.text == "{" || t.text == "[") {
        open.push_back(i);
      } else if (t.text == ")" || t.text == "}" || t.text == "]") {
        // Tested before open.back(), which needs a non-empty stack.
        if (open.empty()) Fail(t.pos, "'" + t.text + "' closes nothing");
        size_t opener = open.back();
        // A mismatch is blamed on the opener: in "( a }" the error stands at the parenthesis and
        // names the line of the brace.
        if (closer_of(tokens_[opener].text) != t.text) {
          Fail(tokens_[opener].pos, "'" + tokens_[opener].text + "' is not closed (found '" + t.text + "' at line " +
                                        std::to_string(t.pos.line) + ")");
        }
        open.pop_back();
        partner_[opener] = i;
        partner_[i] = opener;
        // Example: "main {" in column 1, "body {" in column 3, then a lone "}" in column 1. The
        // brace pairs with that of body, 3 differs from 1, and body's opener becomes the suspect.
        // Only the first such pair is kept, because one missing brace shifts the pairing of those
        // after it. Braces that close on the opening line or stand behind other tokens say nothing
        // about indentation and are passed over.
        if (!suspect && t.text == "}" && first_on_line(i) && tokens_[opener].pos.line != t.pos.line &&
            indent_of_line(opener) != t.pos.column) {
          suspect = opener;
        }
      }
    }
    if (!open.empty()) {
      // Odd indentation counts only when a bracket is left open at the end; balanced input passes
      // whatever its layout. Without a suspect the innermost open bracket is named.
      size_t opener = suspect ? *suspect : open.back();
      Fail(tokens_[opener].pos, "'" + tokens_[opener].text + "' is never closed");
    }
  }

  // After an error in a definition: on to the next line that starts with a
  // definition at the top level, stepping over bracketed parts whole.
  void SkipToNextDefinition(size_t start) {
    // The first token is counted and then passed over, so each recovery moves at least one token
    // ahead and Run cannot loop on the same definition.
    int depth = BracketStep(start);
    size_t i = start + 1;
    while (i < tokens_.size() && tokens_[i].kind != TokenKind::kEnd) {
      const Token& t = tokens_[i];
      bool line_start = tokens_[i - 1].pos.line != t.pos.line;
      // The keyword must open a line in column 1 outside brackets, since words such as number or
      // list also begin local definitions inside a block. An indented top-level definition is
      // therefore skipped together with the broken one.
      if (depth <= 0 && line_start && t.pos.column == 1 && IsDefinitionStart(t)) break;
      depth += BracketStep(i);
      ++i;
    }
    at_ = std::min(i, tokens_.size() - 1);
  }

  int BracketStep(size_t i) const {
    const Token& t = tokens_[i];
    if (t.kind != TokenKind::kPunct) return 0;
    if (t.text == "(" || t.text == "{" || t.text == "[") return 1;
    if (t.text == ")" || t.text == "}" || t.text == "]") return -1;
    return 0;
  }

  // Must accept the same words that ParseDefinition handles: a keyword missing here would be
  // stepped over during recovery, along with the errors in its definition.
  static bool IsDefinitionStart(const Token& t) {
    return t.IsWord("program") || t.IsWord("main") || t.IsWord("function") || t.IsWord("list") ||
           t.IsWord("tile") || TypeKeyword(t).has_value();
  }

  // Reads one definition from the current token on. A global is appended after it has been read
  // whole, so a failed one leaves no half-built entry, and globals keep the order of the source.
  // ParseSettings instead writes straight into the program, so a second program block continues
  // the first.
  void ParseDefinition(ProgramSource& program) {
    {
      const Token& t = Peek();
      if (t.IsWord("program")) {
        Next();
        ParseSettings(program);
      } else if (t.IsWord("main")) {
        if (program.main) Fail(t.pos, "a second main function");
        Next();
        auto main = std::make_shared<FunctionDef>();
        main->pos = t.pos;
        main->name = "main";
        main->is_main = true;
        ParseFunctionBlock(*main);
        // Also reached when elements of the body were wrong, because ParseFunctionBlock records
        // those errors itself.
        program.main = main;
      } else if (t.IsWord("function")) {
        GlobalDef def;
        def.function = ParseFunction(false);
        program.globals.push_back(std::move(def));
      } else if (t.IsWord("list")) {
        GlobalDef def;
        def.list = ParseList();
        program.globals.push_back(std::move(def));
      } else if (t.IsWord("tile")) {
        GlobalDef def;
        TileDef tile;
        tile.pos = Next().pos;
        tile.name = ExpectName("a tile name");
        ExpectPunct("=");
        tile.image = ParsePng();
        def.tile = tile;
        program.globals.push_back(std::move(def));
      } else if (TypeKeyword(t)) {
        GlobalDef def;
        def.variable = ParseVariable();
        program.globals.push_back(std::move(def));
      } else {
        Fail(t.pos, "expected a definition (a type, list, tile, function, main or program), found " + Describe(t));
      }
    }
  }

  // Looking past the end yields the last token, so callers can look ahead without checking bounds.
  const Token& Peek(size_t ahead = 0) const {
    size_t i = std::min(at_ + ahead, tokens_.size() - 1);
    return tokens_[i];
  }
  // Stays on the last token instead of running off the list. The reference remains valid after
  // later calls because tokens_ does not change during parsing; several methods read a token after
  // stepping past it.
  const Token& Next() {
    const Token& t = tokens_[at_];
    if (at_ + 1 < tokens_.size()) ++at_;
    return t;
  }
  [[noreturn]] void Fail(SourcePos pos, const std::string& message) const {
    throw BuildError(file_, pos, message);
  }
  bool AcceptPunct(std::string_view p) {
    if (!Peek().IsPunct(p)) return false;
    Next();
    return true;
  }
  void ExpectPunct(std::string_view p) {
    if (!AcceptPunct(p)) Fail(Peek().pos, "expected '" + std::string(p) + "', found " + Describe(Peek()));
  }
  void ExpectWord(std::string_view w) {
    if (!Peek().IsWord(w)) Fail(Peek().pos, "expected '" + std::string(w) + "', found " + Describe(Peek()));
    Next();
  }
  // Runs of operator characters are identifiers for the lexer too, so the first character decides:
  // a letter or '_' starts a name, '+' does not. The cast to unsigned char is needed because
  // std::isalpha is undefined for other negative values.
  std::string ExpectName(const std::string& what) {
    const Token& t = Peek();
    if (t.kind != TokenKind::kIdentifier || !(std::isalpha(static_cast<unsigned char>(t.text[0])) || t.text[0] == '_')) {
      Fail(t.pos, "expected " + what + ", found " + Describe(t));
    }
    return Next().text;
  }
  std::string ExpectString(const std::string& what) {
    if (Peek().kind != TokenKind::kString) Fail(Peek().pos, "expected " + what + ", found " + Describe(Peek()));
    return Next().text;
  }
  double ExpectNumber(const std::string& what) {
    const Token& t = Peek();
    if (t.kind != TokenKind::kNumber) Fail(t.pos, "expected " + what + ", found " + Describe(t));
    Next();
    return std::strtod(t.text.c_str(), nullptr);
  }
  // The number is read as a double, so 1e3 passes as 1000 and 2.5 is refused. The range is checked
  // before the cast, because converting a double that does not fit int64_t is undefined. Bounds
  // must be exact as doubles, which holds for the 32-bit ones used here.
  int64_t ExpectInteger(const std::string& what, int64_t low, int64_t high) {
    SourcePos pos = Peek().pos;
    double v = ExpectNumber(what);
    if (v != std::floor(v) || v < static_cast<double>(low) || v > static_cast<double>(high)) {
      Fail(pos, what + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return static_cast<int64_t>(v);
  }

  // Properties may come in any order. A caption and each language tag may appear once, while a
  // repeated texts setting replaces the earlier one.
  void ParseSettings(ProgramSource& program) {
    ExpectPunct("{");
    while (!AcceptPunct("}")) {
      const Token& t = Peek();
      if (t.IsWord("caption")) {
        Next();
        if (program.caption) Fail(t.pos, "a second caption");
        program.caption = ParseTextLiteral();
      } else if (t.IsWord("language")) {
        Next();
        LanguageSetting lang;
        lang.pos = t.pos;
        lang.tag = ExpectName("a language tag");
        for (const LanguageSetting& other : program.languages) {
          if (other.tag == lang.tag) Fail(t.pos, "language '" + lang.tag + "' is declared twice");
        }
        lang.language_id = static_cast<uint32_t>(ExpectInteger("a language id", 0, 0xFFFF));
        lang.code_page = static_cast<uint32_t>(ExpectInteger("a code page", 1, 65535));
        program.languages.push_back(lang);
      } else if (t.IsWord("texts")) {
        Next();
        if (Peek().IsWord("plain")) {
          program.scrambled = false;
        } else if (Peek().IsWord("scrambled")) {
          program.scrambled = true;
        } else {
          Fail(Peek().pos, "expected 'plain' or 'scrambled', found " + Describe(Peek()));
        }
        Next();
      } else {
        Fail(t.pos, "expected caption, language or texts, found " + Describe(t));
      }
    }
  }

  // The look-ahead over three tokens is needed because another word may follow a text: in caption
  // "Hi" de:"Hallo" language, de is followed by a colon and a text and is taken, while language is
  // left to the caller. Tags are not compared with the declared languages here.
  TextLiteral ParseTextLiteral() {
    TextLiteral literal;
    literal.pos = Peek().pos;
    literal.text = ExpectString("a text");
    // Translations: tag:"text", as many as there are languages.
    while (Peek().kind == TokenKind::kIdentifier && Peek(1).IsPunct(":") &&
           Peek(2).kind == TokenKind::kString) {
      TextLiteral::Translation tr;
      tr.pos = Peek().pos;
      tr.tag = Next().text;
      Next();
      tr.text = Next().text;
      literal.translations.push_back(tr);
    }
    return literal;
  }

  // The form is png FILE, optionally followed by at X Y, and that by size W H. With at alone
  // has_rect is set while width and height keep their initial values, so code using the image must
  // expect an offset without a size.
  ImageSource ParsePng() {
    ImageSource image;
    image.pos = Peek().pos;
    ExpectWord("png");
    image.path = ExpectString("a PNG file name");
    if (Peek().IsWord("at")) {
      Next();
      image.has_rect = true;
      image.x = static_cast<int>(ExpectInteger("an x offset", 0, 1 << 24));
      image.y = static_cast<int>(ExpectInteger("a y offset", 0, 1 << 24));
      if (Peek().IsWord("size")) {
        Next();
        image.width = static_cast<int>(ExpectInteger("a width", 1, 1 << 24));
        image.height = static_cast<int>(ExpectInteger("a height", 1, 1 << 24));
      }
    }
    return image;
  }

  // var.type must be set before the call, because it selects the form that is read and the field
  // that is filled.
  void ParseInitial(VariableDef& var) {
    var.has_initial = true;
    switch (var.type) {
      case ValueType::kNumber:
        var.number = ExpectNumber("a number");
        break;
      case ValueType::kLogical:
        if (Peek().IsWord("true")) {
          var.logical = true;
        } else if (!Peek().IsWord("false")) {
          Fail(Peek().pos, "expected true or false, found " + Describe(Peek()));
        }
        Next();
        break;
      case ValueType::kText:
        var.text = ParseTextLiteral();
        break;
      case ValueType::kIcon:
      case ValueType::kPicture:
        var.image = ParsePng();
        break;
      case ValueType::kMap:
        var.map = ParseMap();
        break;
      case ValueType::kSprite:
        var.sprite = ParseSprite();
        break;
      case ValueType::kSound:
        var.asset_pos = Peek().pos;
        if (Peek().IsWord("audio")) {
          Next();
          var.any_sound_file = true;
          var.asset_path = ExpectString("a sound file name");
        } else {
          if (!Peek().IsWord("wav")) Fail(Peek().pos, "expected 'wav' or 'audio', found " + Describe(Peek()));
          Next();
          var.asset_path = ExpectString("a WAV file name");
        }
        break;
      case ValueType::kMusic:
        var.asset_pos = Peek().pos;
        ExpectWord("midi");
        var.asset_path = ExpectString("a MIDI file name");
        break;
    }
  }

  // The current token must be a type keyword, which callers check beforehand; otherwise the
  // optional dereferenced here would be empty. Parameters, list members and output variables come
  // through here as well, so they accept an initial value too.
  VariableDef ParseVariable() {
    VariableDef var;
    var.pos = Peek().pos;
    var.type = *TypeKeyword(Next());
    var.name = ExpectName(std::string("a ") + ValueTypeName(var.type) + " variable name");
    if (AcceptPunct("=")) ParseInitial(var);
    return var;
  }

  MapSource ParseMap() {
    MapSource map;
    map.pos = Peek().pos;
    ExpectWord("map");
    map.width = static_cast<int>(ExpectInteger("a map width", 1, 65536));
    map.height = static_cast<int>(ExpectInteger("a map height", 1, 65536));
    // Widened before multiplying: 65536 x 65536 is 4294967296, too much for a 32-bit int. The
    // limit is 16777216 cells, so 4096 x 4096 is just accepted.
    if (static_cast<int64_t>(map.width) * map.height > (1 << 24)) Fail(map.pos, "the map has too many cells");
    ExpectPunct("{");
    while (!AcceptPunct("}")) {
      MapCellSource cell;
      cell.pos = Peek().pos;
      cell.icon = ExpectName("an icon name or '_'");
      if (AcceptPunct(":")) {
        // The range joins signed and unsigned 32-bit values, so both -1 and 4294967295 are
        // accepted.
        cell.parameter = ExpectInteger("a cell parameter", INT32_MIN, UINT32_MAX);
      }
      map.cells.push_back(cell);
    }
    // Line breaks between cells carry no meaning; the total alone is compared, so a 3 x 2 map
    // needs 6 cells.
    size_t expected = static_cast<size_t>(map.width) * static_cast<size_t>(map.height);
    if (map.cells.size() != expected) {
      Fail(map.pos, "the map has " + std::to_string(map.cells.size()) + " cells, " +
                        std::to_string(map.width) + " x " + std::to_string(map.height) + " needs " +
                        std::to_string(expected));
    }
    return map;
  }

  // Properties come in any order, so the checks that relate several of them wait until the closing
  // brace.
  SpriteSource ParseSprite() {
    SpriteSource sprite;
    sprite.pos = Peek().pos;
    ExpectWord("sprite");
    ExpectPunct("{");
    while (!AcceptPunct("}")) {
      const Token& t = Peek();
      if (t.IsWord("phases")) {
        Next();
        sprite.phases = ExpectInteger("a phase count", 1, 2048);
      } else if (t.IsWord("directions")) {
        Next();
        sprite.directions = ExpectInteger("a direction count", 1, 1024);
      } else if (t.IsWord("rest")) {
        Next();
        sprite.rest = ExpectInteger("a resting phase count", 1, 2048);
      } else if (t.IsWord("delay")) {
        Next();
        sprite.delay = ExpectInteger("a delay", 0, 3600000);
      } else if (t.IsWord("level")) {
        Next();
        sprite.level = ExpectInteger("a level", INT32_MIN, INT32_MAX);
      } else if (t.IsWord("steps")) {
        Next();
        sprite.steps = ExpectNumber("a step value");
      } else if (t.IsWord("size")) {
        Next();
        sprite.width = static_cast<int>(ExpectInteger("a width", 1, 65535));
        sprite.height = static_cast<int>(ExpectInteger("a height", 1, 65535));
      } else if (t.IsWord("sheet")) {
        Next();
        if (sprite.sheet || !sprite.pictures.empty()) Fail(t.pos, "a sprite takes one sheet or one pictures list");
        sprite.sheet = ParsePng();
      } else if (t.IsWord("pictures")) {
        Next();
        if (sprite.sheet || !sprite.pictures.empty()) Fail(t.pos, "a sprite takes one sheet or one pictures list");
        ExpectPunct("{");
        while (!AcceptPunct("}")) sprite.pictures.push_back(ParsePng());
      } else {
        Fail(t.pos, "expected a sprite property (phases, directions, rest, delay, level, steps, size, sheet, pictures), found " + Describe(t));
      }
    }
    if (sprite.rest > sprite.phases) Fail(sprite.pos, "a sprite has no more resting phases than phases");
    // 4 phases and 2 directions need 8 pictures. A sheet is not measured here, as only its file
    // name has been read.
    if (!sprite.pictures.empty() &&
        static_cast<int64_t>(sprite.pictures.size()) != sprite.phases * sprite.directions) {
      Fail(sprite.pos, "the sprite has " + std::to_string(sprite.pictures.size()) + " pictures, " +
                           std::to_string(sprite.phases) + " phases x " + std::to_string(sprite.directions) +
                           " directions need " + std::to_string(sprite.phases * sprite.directions));
    }
    return sprite;
  }

  ListDef ParseList() {
    ListDef list;
    list.pos = Next().pos;
    // The name is optional: in "list size 10" the word size must not be taken for it, which also
    // means that a list cannot be named size.
    if (Peek().kind == TokenKind::kIdentifier && !Peek().IsWord("size")) list.name = ExpectName("a list name");
    ExpectWord("size");
    const Token& size = Peek();
    if (size.kind != TokenKind::kNumber) Fail(size.pos, "expected a list size, found " + Describe(size));
    list.size_text = Next().text;
    // index and step are optional and come in either order; a repeated one overwrites the value
    // before it.
    while (true) {
      if (Peek().IsWord("index")) {
        Next();
        list.index = ExpectNumber("an initial index");
      } else if (Peek().IsWord("step")) {
        Next();
        list.step = ExpectNumber("a step");
      } else {
        break;
      }
    }
    ExpectPunct("{");
    while (!AcceptPunct("}")) {
      if (!TypeKeyword(Peek())) Fail(Peek().pos, "expected a variable definition in the list, found " + Describe(Peek()));
      list.members.push_back(ParseVariable());
    }
    return list;
  }

  // Starts on the word function, which the caller has seen but not consumed. Nested functions come
  // back here through ParseFunctionBlock, so the guard bounds that recursion.
  std::shared_ptr<FunctionDef> ParseFunction(bool nested) {
    DepthGuard guard(*this, Peek().pos);
    auto fn = std::make_shared<FunctionDef>();
    fn->pos = Next().pos;
    fn->nested = nested;
    fn->name = ExpectName("a function name");
    if (AcceptPunct("(")) {
      if (nested) Fail(Peek().pos, "a nested function works on its parent's frame and takes no parameters");
      if (!AcceptPunct(")")) {
        do {
          if (!TypeKeyword(Peek())) Fail(Peek().pos, "expected a parameter type, found " + Describe(Peek()));
          fn->params.push_back(ParseVariable());
        } while (AcceptPunct(","));
        ExpectPunct(")");
      }
    }
    if (AcceptPunct("->")) {
      if (nested) Fail(Peek().pos, "a nested function has no output variable");
      if (!TypeKeyword(Peek())) Fail(Peek().pos, "expected the output variable's type, found " + Describe(Peek()));
      fn->output = ParseVariable();
    }
    ParseFunctionBlock(*fn);
    return fn;
  }

  // Reads local definitions and at most one body, in any order. Errors in the body's elements are
  // recorded here; an error in a local definition goes up to Run, which gives up the whole
  // top-level definition.
  void ParseFunctionBlock(FunctionDef& fn) {
    ExpectPunct("{");
    bool has_body = false;
    while (!AcceptPunct("}")) {
      const Token& t = Peek();
      if (t.IsWord("body")) {
        if (has_body) Fail(t.pos, "a second body");
        has_body = true;
        Next();
        // Index of the body's opening brace, needed to find its partner when an element fails.
        const size_t open = at_;
        ExpectPunct("{");
        while (!AcceptPunct("}")) {
          try {
            fn.body.push_back(ParseElement());
          } catch (const BuildError& error) {
            // The brackets are balanced: go on after the body, so that the
            // errors of other functions are found in the same run.
            errors_.Add(error);
            // This is the closing brace itself, so the loop condition consumes it and the body
            // ends in the normal way.
            at_ = partner_[open];
          }
        }
      } else if (t.IsWord("function")) {
        LocalDef def;
        def.function = ParseFunction(true);
        fn.locals.push_back(std::move(def));
      } else if (t.IsWord("list")) {
        LocalDef def;
        def.list = ParseList();
        fn.locals.push_back(std::move(def));
      } else if (TypeKeyword(t)) {
        LocalDef def;
        def.variable = ParseVariable();
        fn.locals.push_back(std::move(def));
      } else {
        Fail(t.pos, "expected a local definition or 'body', found " + Describe(t));
      }
    }
  }

  // An element is an optional '~', a head, optional attributes in brackets, then children in
  // parentheses and in braces. Both groups go into node.children in that order, so f(a) { b } has
  // the children a and b.
  ElementNode ParseElement() {
    DepthGuard guard(*this, Peek().pos);
    ElementNode node;
    node.pos = Peek().pos;
    if (AcceptPunct("~")) node.switched_off = true;
    const Token& head = Peek();
    if (head.IsPunct("=")) {
      // The operator name "=" (equal), which the lexer gives as punctuation.
      Next();
      node.kind = ElementNode::Kind::kName;
      node.name = "=";
    } else switch (head.kind) {
      case TokenKind::kIdentifier:
        Next();
        node.kind = ElementNode::Kind::kName;
        node.name = head.text;
        if (Peek().IsPunct(".")) {
          Next();
          const Token& part = Peek();
          static constexpr const char* kParts[] = {"size", "index", "step", "x", "y", "angle",
                                                    "moving", "visible", "phase", "indicator"};
          bool known = false;
          for (const char* word : kParts) known = known || part.IsWord(word);
          if (!known) {
            Fail(part.pos, "expected size, index or step of a list, or x, y, angle, moving, visible, "
                           "phase or indicator of a sprite after '.', found " + Describe(part));
          }
          // kListPart covers the parts of lists and of sprites alike; whether the named variable
          // has such a part is not checked here.
          node.kind = ElementNode::Kind::kListPart;
          node.part = Next().text;
        }
        break;
      case TokenKind::kCode: {
        Next();
        // Nine digits reach at most 999999999, which fits a 32-bit int, so the conversion below
        // cannot overflow.
        if (head.text.size() > 9) Fail(head.pos, "FuncCode @" + head.text + " is out of range (at most 9 digits)");
        long code = std::strtol(head.text.c_str(), nullptr, 10);
        node.kind = ElementNode::Kind::kCode;
        node.code = static_cast<int>(code);
        break;
      }
      case TokenKind::kNumber:
        Next();
        node.kind = ElementNode::Kind::kNumber;
        node.name = head.text;
        break;
      case TokenKind::kString:
        // There is no Next() here because ParseTextLiteral takes the string token itself, with its
        // translations.
        node.kind = ElementNode::Kind::kText;
        node.text = ParseTextLiteral();
        break;
      case TokenKind::kColor:
        Next();
        node.kind = ElementNode::Kind::kColor;
        node.color = head.text;
        break;
      default:
        Fail(head.pos, "expected an element, found " + Describe(head));
    }
    if (AcceptPunct("[")) {
      do {
        const Token& attr = Peek();
        if (attr.IsWord("name")) {
          Next();
          if (node.name_attr) Fail(attr.pos, "a second name");
          node.name_attr = ParseTextLiteral();
        } else if (attr.IsWord("icon")) {
          Next();
          if (node.icon_attr) Fail(attr.pos, "a second icon");
          node.icon_attr_pos = Peek().pos;
          node.icon_attr = ExpectName("an icon name");
        } else {
          Fail(attr.pos, "expected name or icon, found " + Describe(attr));
        }
      } while (AcceptPunct(","));
      ExpectPunct("]");
    }
    if (AcceptPunct("(")) {
      if (!AcceptPunct(")")) {
        // A comma promises another element, so a trailing one as in (a,) fails in ParseElement.
        do {
          node.children.push_back(ParseElement());
        } while (AcceptPunct(","));
        ExpectPunct(")");
      }
    }
    if (AcceptPunct("{")) {
      while (!AcceptPunct("}")) node.children.push_back(ParseElement());
    }
    return node;
  }

  std::vector<Token> tokens_;
  // A reference: the string given to the constructor must outlive the parser.
  const std::string& file_;
  size_t at_ = 0;
  int depth_ = 0;
  std::vector<size_t> partner_;  // the matching bracket of each bracket token
  ErrorList errors_;
};

}  // namespace

// A malformed token throws from Tokenize before any parsing starts, so lexer errors are not
// collected with the others.
ProgramSource ParseProgram(std::string_view source, const std::string& file_name) {
  return Parser(Tokenize(source, file_name), file_name).Run();
}

}  // namespace kolvo::builder
