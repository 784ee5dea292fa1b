/*
 * Finds the first root field of a GraphQL document's operation and turns its arguments into JSON,
 * with variables replaced by their values. A lexer hands out one token at a time, and a
 * recursive-descent parser holding a single token of lookahead steps over operation headers,
 * directives and fragment definitions until it reaches a selection set. Parsing stops once that
 * first field's arguments are read, so text after them goes unchecked. Malformed input is
 * signalled by exceptions inside, which the entry point turns into an empty result.
 */
#include "graphql_document.hpp"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace velmorada::testing::gql {
namespace {

enum class Tok { Punct, Name, Int, Float, String, End };

struct Token {
  Tok kind = Tok::End;
  std::string text;  // punctuator, name, number text, or the decoded string value
};

// Thrown by the lexer and parser on input they cannot read; it never leaves first_root_field.
struct Bad : std::runtime_error {
  Bad() : std::runtime_error("bad document") {}
};

// Encodes one code point in one to four bytes: the lead byte carries the length and the top bits,
// each following byte six more. U+00E9 becomes C3 A9 (0xE9 >> 6 is 3, 0xE9 & 0x3F is 0x29).
void append_utf8(std::string& out, std::uint32_t cp) {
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

// The value of a block string: common indentation removed, blank first and last lines dropped.
std::string block_string_value(std::string_view raw) {
  std::vector<std::string> lines;
  std::string cur;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' || raw[i] == '\n') {
      // "\r\n" is one line break; without this step it would add an empty line.
      if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += raw[i];
    }
  }
  lines.push_back(cur);
  // The first line does not count, as it starts right after the opening quotes, nor do blank
  // lines, which may be shorter than the indentation. Lines "", "    a", "      b", "  " give 4,
  // and the result is "a\n  b".
  std::size_t common = std::string::npos;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::size_t ind = lines[i].find_first_not_of(" \t");
    if (ind == std::string::npos) continue;
    common = std::min(common, ind);
  }
  if (common != std::string::npos)
    for (std::size_t i = 1; i < lines.size(); ++i) lines[i].erase(0, std::min(common, lines[i].size()));
  auto blank = [](const std::string& l) { return l.find_first_not_of(" \t") == std::string::npos; };
  while (!lines.empty() && blank(lines.front())) lines.erase(lines.begin());
  while (!lines.empty() && blank(lines.back())) lines.pop_back();
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

// Splits the document into tokens on demand. It keeps a view, so the document text must outlive
// it.
class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}

  Token next() {
    skip_ignored();
    if (i_ >= s_.size()) return {Tok::End, {}};
    char c = s_[i_];
    if (c == '.' && s_.substr(i_, 3) == "...") {
      i_ += 3;
      return {Tok::Punct, "..."};
    }
    if (std::string_view("!$&()[]{}:=@|").find(c) != std::string_view::npos) {
      ++i_;
      return {Tok::Punct, std::string(1, c)};
    }
    if (c == '_' || std::isalpha(static_cast<unsigned char>(c))) {
      std::size_t b = i_;
      while (i_ < s_.size() && (s_[i_] == '_' || std::isalnum(static_cast<unsigned char>(s_[i_])))) ++i_;
      return {Tok::Name, std::string(s_.substr(b, i_ - b))};
    }
    if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) return number();
    // An empty string "" followed by anything but a third quote fails the three-character test and
    // goes to string().
    if (c == '"') return s_.substr(i_, 3) == "\"\"\"" ? block_string() : string();
    throw Bad();
  }

 private:
  void skip_ignored() {
    while (i_ < s_.size()) {
      char c = s_[i_];
      // Commas are ignored like blanks, so the parser reads lists and arguments without expecting
      // separators.
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',') {
        ++i_;
      } else if (c == '#') {
        while (i_ < s_.size() && s_[i_] != '\n' && s_[i_] != '\r') ++i_;
      } else if (s_.substr(i_, 3) == "\xEF\xBB\xBF") {
        i_ += 3;
      } else {
        break;
      }
    }
  }

  // Takes a sign inside the number only straight after an exponent letter, as in 1e-5. A dot or an
  // exponent makes it a Float; the digits are converted later, in value().
  Token number() {
    std::size_t b = i_;
    bool is_float = false;
    if (s_[i_] == '-') ++i_;
    while (i_ < s_.size()) {
      char c = s_[i_];
      if (std::isdigit(static_cast<unsigned char>(c))) {
        ++i_;
      } else if (c == '.' || c == 'e' || c == 'E' ||
                 ((c == '+' || c == '-') && (s_[i_ - 1] == 'e' || s_[i_ - 1] == 'E'))) {
        is_float = true;
        ++i_;
      } else {
        break;
      }
    }
    return {is_float ? Tok::Float : Tok::Int, std::string(s_.substr(b, i_ - b))};
  }

  Token string() {
    ++i_;
    std::string out;
    while (true) {
      // A quoted string must close on its own line; an end of input or a raw line break is an
      // error.
      if (i_ >= s_.size() || s_[i_] == '\n' || s_[i_] == '\r') throw Bad();
      char c = s_[i_++];
      if (c == '"') break;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) throw Bad();
      char e = s_[i_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t cp = hex4();
          if (cp >= 0xD800 && cp < 0xDC00 && s_.substr(i_, 2) == "\\u") {
            i_ += 2;
            std::uint32_t lo = hex4();
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          }
          append_utf8(out, cp);
          break;
        }
        default: throw Bad();
      }
    }
    return {Tok::String, out};
  }

  std::uint32_t hex4() {
    if (i_ + 4 > s_.size()) throw Bad();
    // stoul throws its own exception type when no hex digit can be read, which is why
    // first_root_field catches std::exception and not just Bad.
    std::uint32_t v = static_cast<std::uint32_t>(std::stoul(std::string(s_.substr(i_, 4)), nullptr, 16));
    i_ += 4;
    return v;
  }

  Token block_string() {
    i_ += 3;
    std::string raw;
    while (true) {
      if (i_ >= s_.size()) throw Bad();
      // An escaped triple quote stands for three quotes in the text. Were it not taken whole, its
      // quotes would end the string.
      if (s_.substr(i_, 4) == "\\\"\"\"") {
        raw += "\"\"\"";
        i_ += 4;
      } else if (s_.substr(i_, 3) == "\"\"\"") {
        i_ += 3;
        break;
      } else {
        raw += s_[i_++];
      }
    }
    return {Tok::String, block_string_value(raw)};
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

class Parser {
 public:
  // Loads the first token, so tok_ is always the next unread one. This may already throw, and
  // `variables` is held by reference for the parser's lifetime.
  Parser(std::string_view doc, const Json& variables) : lex_(doc), vars_(variables) { advance(); }

  std::optional<RootField> run() {
    // Repeats only to step over fragment definitions placed before the operation; the first
    // operation met decides the result.
    while (tok_.kind != Tok::End) {
      if (is_punct("{")) return first_selection();
      if (tok_.kind != Tok::Name) return std::nullopt;
      if (tok_.text == "fragment") {
        skip_fragment();
        continue;
      }
      if (tok_.text != "query" && tok_.text != "mutation" && tok_.text != "subscription") return std::nullopt;
      advance();
      if (tok_.kind == Tok::Name) advance();  // operation name
      // Variable definitions are skipped with their defaults, so a default never reaches the
      // arguments.
      if (is_punct("(")) skip_balanced("(", ")");
      skip_directives();
      if (!is_punct("{")) return std::nullopt;
      return first_selection();
    }
    return std::nullopt;
  }

 private:
  void advance() { tok_ = lex_.next(); }
  bool is_punct(std::string_view p) const { return tok_.kind == Tok::Punct && tok_.text == p; }
  void expect(std::string_view p) {
    if (!is_punct(p)) throw Bad();
    advance();
  }

  // Call with the opening punctuator as the current token; ends just past its match. Brackets
  // inside strings do not count, since a string is a single token.
  void skip_balanced(std::string_view open, std::string_view close) {
    int depth = 0;
    do {
      if (tok_.kind == Tok::End) throw Bad();
      if (is_punct(open)) ++depth;
      else if (is_punct(close)) --depth;
      advance();
    } while (depth > 0);
  }

  void skip_directives() {
    while (is_punct("@")) {
      advance();
      if (tok_.kind != Tok::Name) throw Bad();
      advance();
      if (is_punct("(")) skip_balanced("(", ")");
    }
  }

  void skip_fragment() {
    while (tok_.kind != Tok::End && !is_punct("{")) advance();
    skip_balanced("{", "}");
  }

  // At "{": the first field of the selection set, descending into a leading inline fragment.
  std::optional<RootField> first_selection() {
    expect("{");
    if (is_punct("...")) {
      advance();
      if (tok_.kind == Tok::Name && tok_.text == "on") {
        advance();
        advance();  // type condition
        skip_directives();
        if (!is_punct("{")) return std::nullopt;
        return first_selection();
      }
      // An inline fragment without a type condition. Its directives are not evaluated, so a field
      // under @include or @skip is taken whatever the condition.
      if (is_punct("{") || is_punct("@")) {
        skip_directives();
        return first_selection();
      }
      return std::nullopt;  // a named fragment spread: the field lives elsewhere
    }
    if (tok_.kind != Tok::Name) return std::nullopt;
    RootField f;
    f.name = tok_.text;
    advance();
    // A colon means the first name was an alias: `a: shop` yields "shop".
    if (is_punct(":")) {
      advance();
      if (tok_.kind != Tok::Name) return std::nullopt;
      f.name = tok_.text;
      advance();
    }
    if (is_punct("(")) {
      advance();
      while (!is_punct(")")) {
        if (tok_.kind != Tok::Name) throw Bad();
        std::string arg = tok_.text;
        advance();
        expect(":");
        // A repeated argument keeps its last value.
        f.arguments[arg] = value();
      }
    }
    return f;
  }

  // Reads one value and leaves tok_ just past it, calling itself for list items and object
  // members. An unclosed list or object ends in Bad, because End is neither a value nor a name.
  Json value() {
    if (is_punct("$")) {
      advance();
      if (tok_.kind != Tok::Name) throw Bad();
      std::string name = tok_.text;
      advance();
      // The contains check must come first, as [] on a const Json needs an existing key. A missing
      // variable becomes null, just like one passed as null.
      if (vars_.is_object() && vars_.contains(name)) return vars_[name];
      return nullptr;
    }
    if (is_punct("[")) {
      advance();
      Json list = Json::array();
      while (!is_punct("]")) list.push_back(value());
      advance();
      return list;
    }
    if (is_punct("{")) {
      advance();
      Json obj = Json::object();
      while (!is_punct("}")) {
        if (tok_.kind != Tok::Name) throw Bad();
        std::string k = tok_.text;
        advance();
        expect(":");
        obj[k] = value();
      }
      advance();
      return obj;
    }
    // Copied because advance() overwrites tok_.
    Token t = tok_;
    advance();
    switch (t.kind) {
      // Parsing as JSON keeps the number an integer; the last argument turns off exceptions, so a
      // failed parse gives a discarded value.
      case Tok::Int: return Json::parse(t.text, nullptr, false);
      case Tok::Float: return std::stod(t.text);
      case Tok::String: return t.text;
      case Tok::Name:
        if (t.text == "true") return true;
        if (t.text == "false") return false;
        if (t.text == "null") return nullptr;
        // The result is a plain JSON string, so ACTIVE and "ACTIVE" look the same to a handler.
        return t.text;  // an enum value
      default: throw Bad();
    }
  }

  Lexer lex_;
  const Json& vars_;
  Token tok_;
};

}  // namespace

// Returns nothing both for unreadable documents and for readable ones whose selection starts with
// a named fragment spread. The parser is built inside the try because its constructor already
// reads a token.
std::optional<RootField> first_root_field(std::string_view document, const Json& variables) {
  try {
    return Parser(document, variables).run();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace velmorada::testing::gql
