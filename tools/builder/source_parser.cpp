#include "tools/builder/source_parser.h"

#include <cmath>
#include <cstdlib>
#include <map>

#include "tools/builder/source_lexer.h"

namespace kolvo::builder {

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

class Parser {
 public:
  Parser(std::vector<Token> tokens, const std::string& file) : tokens_(std::move(tokens)), file_(file) {}

  ProgramSource Run() {
    ProgramSource program;
    program.file_name = file_;
    while (Peek().kind != TokenKind::kEnd) {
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
    if (!program.main) Fail(Peek().pos, "the program has no main function");
    return program;
  }

 private:
  const Token& Peek(size_t ahead = 0) const {
    size_t i = std::min(at_ + ahead, tokens_.size() - 1);
    return tokens_[i];
  }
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
  int64_t ExpectInteger(const std::string& what, int64_t low, int64_t high) {
    SourcePos pos = Peek().pos;
    double v = ExpectNumber(what);
    if (v != std::floor(v) || v < static_cast<double>(low) || v > static_cast<double>(high)) {
      Fail(pos, what + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return static_cast<int64_t>(v);
  }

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
    if (static_cast<int64_t>(map.width) * map.height > (1 << 24)) Fail(map.pos, "the map has too many cells");
    ExpectPunct("{");
    while (!AcceptPunct("}")) {
      MapCellSource cell;
      cell.pos = Peek().pos;
      cell.icon = ExpectName("an icon name or '_'");
      if (AcceptPunct(":")) {
        cell.parameter = ExpectInteger("a cell parameter", INT32_MIN, UINT32_MAX);
      }
      map.cells.push_back(cell);
    }
    size_t expected = static_cast<size_t>(map.width) * static_cast<size_t>(map.height);
    if (map.cells.size() != expected) {
      Fail(map.pos, "the map has " + std::to_string(map.cells.size()) + " cells, " +
                        std::to_string(map.width) + " x " + std::to_string(map.height) + " needs " +
                        std::to_string(expected));
    }
    return map;
  }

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
    if (Peek().kind == TokenKind::kIdentifier && !Peek().IsWord("size")) list.name = ExpectName("a list name");
    ExpectWord("size");
    const Token& size = Peek();
    if (size.kind != TokenKind::kNumber) Fail(size.pos, "expected a list size, found " + Describe(size));
    list.size_text = Next().text;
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

  std::shared_ptr<FunctionDef> ParseFunction(bool nested) {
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

  void ParseFunctionBlock(FunctionDef& fn) {
    ExpectPunct("{");
    bool has_body = false;
    while (!AcceptPunct("}")) {
      const Token& t = Peek();
      if (t.IsWord("body")) {
        if (has_body) Fail(t.pos, "a second body");
        has_body = true;
        Next();
        ExpectPunct("{");
        while (!AcceptPunct("}")) fn.body.push_back(ParseElement());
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

  ElementNode ParseElement() {
    ElementNode node;
    node.pos = Peek().pos;
    if (AcceptPunct("~")) node.switched_off = true;
    const Token& head = Peek();
    switch (head.kind) {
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
          node.kind = ElementNode::Kind::kListPart;
          node.part = Next().text;
        }
        break;
      case TokenKind::kCode: {
        Next();
        long code = std::strtol(head.text.c_str(), nullptr, 10);
        if (head.text.size() > 9 || code > INT32_MAX) Fail(head.pos, "FuncCode out of range");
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
  const std::string& file_;
  size_t at_ = 0;
};

}  // namespace

ProgramSource ParseProgram(std::string_view source, const std::string& file_name) {
  return Parser(Tokenize(source, file_name), file_name).Run();
}

}  // namespace kolvo::builder
