/*
 * Turns a filter text into a tree of Node values and evaluates that tree against one record's
 * values at a time. TParser reads tokens lazily through Advance, keeping one token of lookahead in
 * token_, and parses by recursive descent: OR binds loosest, then AND, then NOT and parentheses,
 * then a single comparison. ResolveNode then walks the tree, checks each constant's kind against
 * its field's type, and stores the field's index and type in the comparison. Evaluate walks the
 * bound tree with three-valued logic, so the order of use is construction, then Resolve, then
 * Matches.
 */
#include "platform/table/FilterExpression.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/base/Strings.h"
#include "platform/table/DatabaseError.h"
#include "platform/table/Field.h"

namespace {

// Unknown is the result of comparing a NULL value; it passes through AND, OR and NOT the way SQL's
// unknown does.
enum class TTri { False, True, Unknown };

enum class TOp { Eq, Ne, Lt, Gt, Le, Ge };

enum class TTokenKind { Name, QuotedName, String, Number, LParen, RParen, Op, End };

struct TToken {
  TTokenKind kind = TTokenKind::End;
  std::string text;     // name, string contents, digits or operator
  size_t position = 0;  // 1-based, for messages
};

// Compares a bare name with an upper-case word regardless of case; quoted names and strings never
// count as keywords, so "[AND]" can still name a field.
bool IsKeyword(const TToken& t, const char* word) {
  if (t.kind != TTokenKind::Name || t.text.size() != std::char_traits<char>::length(word)) return false;
  for (size_t i = 0; i < t.text.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(t.text[i])) != word[i]) return false;
  }
  return true;
}

}  // namespace

struct TFilterExpression::Node {
  enum class Kind { And, Or, Not, Compare } kind;
  std::unique_ptr<Node> left, right;  // Not uses left only
  // Compare
  std::string fieldName;
  TOp op = TOp::Eq;
  TToken constant;
  // Set only by ResolveNode; Evaluate uses it to index the record's values.
  int fieldIndex = -1;
  TFieldType fieldType = ftUnknown;
  int64_t number = 0;  // integer and boolean constants
};

namespace {

using Node = TFilterExpression::Node;

class TParser {
 public:
  // Reading the first token here means token_ always holds the next unconsumed token.
  explicit TParser(const std::string& text) : text_(text) { Advance(); }

  // Whatever is left after a complete expression, such as a stray ')', is reported as unexpected.
  std::unique_ptr<Node> ParseAll() {
    if (token_.kind == TTokenKind::End) Fail("it is empty", token_);
    auto node = ParseOr();
    if (token_.kind != TTokenKind::End) Fail("'" + token_.text + "' is not expected here", token_);
    return node;
  }

 private:
  // Builds, for example, "Invalid filter expression 'a = ': a value is missing at its end"; the
  // position is left out at the end of the text, where it would only repeat the length.
  [[noreturn]] void Fail(const std::string& why, const TToken& at) {
    std::string message = Format("Invalid filter expression '%s': %s", text_.c_str(), why.c_str());
    if (at.kind != TTokenKind::End) message += Format(" (at position %zu)", at.position);
    throw EDBISAMEngineError(DBISAM_BADFILTER, message);
  }

  std::unique_ptr<Node> Binary(Node::Kind kind, std::unique_ptr<Node> l, std::unique_ptr<Node> r) {
    auto n = std::make_unique<Node>();
    n->kind = kind;
    n->left = std::move(l);
    n->right = std::move(r);
    return n;
  }

  // Left-associative, so "a=1 OR b=2 OR c=3" becomes Or(Or(a,b),c); because each operand comes
  // from ParseAnd, "a=1 OR b=2 AND c=3" becomes Or(a, And(b,c)).
  std::unique_ptr<Node> ParseOr() {
    auto node = ParseAnd();
    while (IsKeyword(token_, "OR")) {
      Advance();
      node = Binary(Node::Kind::Or, std::move(node), ParseAnd());
    }
    return node;
  }

  std::unique_ptr<Node> ParseAnd() {
    auto node = ParseNot();
    while (IsKeyword(token_, "AND")) {
      Advance();
      node = Binary(Node::Kind::And, std::move(node), ParseNot());
    }
    return node;
  }

  std::unique_ptr<Node> ParseNot() {
    // Parentheses and NOT recurse; a bound keeps a pathological text from exhausting the stack.
    if (++depth_ > kMaxDepth) Fail("it nests too deeply", token_);
    // The destructor runs on every return and on a throw, so depth_ counts only the current
    // nesting and not the total number of calls.
    struct TLeave {
      int& depth;
      ~TLeave() { --depth; }
    } leave{depth_};
    // NOT takes only the next NOT, parenthesised group or comparison, so "NOT a=1 AND b=2" is
    // And(Not(a=1), b=2).
    if (IsKeyword(token_, "NOT")) {
      Advance();
      return Binary(Node::Kind::Not, ParseNot(), nullptr);
    }
    if (token_.kind == TTokenKind::LParen) {
      const TToken open = token_;
      Advance();
      auto node = ParseOr();
      if (token_.kind != TTokenKind::RParen)
        Fail("the '(' at position " + std::to_string(open.position) + " is not closed", token_);
      Advance();
      return node;
    }
    return ParseComparison();
  }

  // These words cannot stand bare as field names; a field with such a name must be written quoted
  // or bracketed.
  static bool IsReserved(const TToken& t) {
    for (const char* w : {"AND", "OR", "NOT", "TRUE", "FALSE"}) {
      if (IsKeyword(t, w)) return true;
    }
    return false;
  }

  std::unique_ptr<Node> ParseComparison() {
    if (token_.kind == TTokenKind::End) Fail("a comparison is missing at its end", token_);
    if (!(token_.kind == TTokenKind::QuotedName || (token_.kind == TTokenKind::Name && !IsReserved(token_))))
      Fail("a field name is expected where '" + token_.text + "' stands", token_);
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::Compare;
    node->fieldName = token_.text;
    Advance();
    if (token_.kind != TTokenKind::Op) {
      Fail("a comparison operator is expected after field '" + node->fieldName + "'", token_);
    }
    // Advance produces Op tokens with only these six texts and fails on any other character, so
    // one entry always matches.
    static const struct {
      const char* text;
      TOp op;
    } kOps[] = {{"=", TOp::Eq}, {"<>", TOp::Ne}, {"<", TOp::Lt},
                {">", TOp::Gt}, {"<=", TOp::Le}, {">=", TOp::Ge}};
    for (const auto& o : kOps) {
      if (token_.text == o.text) node->op = o.op;
    }
    Advance();
    // TRUE and FALSE arrive as Name tokens; the constant keeps that kind, and ResolveNode relies
    // on it to recognise a boolean.
    const bool isBoolean = IsKeyword(token_, "TRUE") || IsKeyword(token_, "FALSE");
    if (!(isBoolean || token_.kind == TTokenKind::String || token_.kind == TTokenKind::Number)) {
      Fail(token_.kind == TTokenKind::End ? "a value is missing at its end"
                                          : "a value is expected where '" + token_.text + "' stands",
           token_);
    }
    node->constant = token_;
    if (isBoolean) {
      node->number = IsKeyword(token_, "TRUE") ? 1 : 0;
    } else if (token_.kind == TTokenKind::Number) {
      // errno is cleared first because strtoll only sets it on failure; a value beyond int64, such
      // as 9223372036854775808, gives ERANGE.
      errno = 0;
      char* end = nullptr;
      node->number = std::strtoll(token_.text.c_str(), &end, 10);
      if (errno == ERANGE || *end != '\0') Fail("the number " + token_.text + " is out of range", token_);
    }
    Advance();
    return node;
  }

  // Skips whitespace, records the 1-based position where the token starts, and leaves an End token
  // once the text is used up.
  void Advance() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    token_ = TToken{};
    token_.position = pos_ + 1;
    if (pos_ >= text_.size()) return;
    const char c = text_[pos_];
    auto isNameChar = [](char ch) {
      // Bytes of 0x80 and above count as name characters, so names in UTF-8 need no quoting.
      return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' ||
             static_cast<unsigned char>(ch) >= 0x80;
    };
    if (c == '(' || c == ')') {
      token_.kind = c == '(' ? TTokenKind::LParen : TTokenKind::RParen;
      token_.text = c;
      ++pos_;
    } else if (c == '=' || c == '<' || c == '>') {
      token_.kind = TTokenKind::Op;
      token_.text = c;
      ++pos_;
      if (pos_ < text_.size() &&
          ((c == '<' && (text_[pos_] == '>' || text_[pos_] == '=')) || (c == '>' && text_[pos_] == '='))) {
        token_.text += text_[pos_++];
      }
    } else if (c == '\'' || c == '"' || c == '[') {
      // 'string' or "field name" or [field name]; a quote is doubled inside its own kind.
      const char close = c == '[' ? ']' : c;
      token_.kind = c == '\'' ? TTokenKind::String : TTokenKind::QuotedName;
      ++pos_;
      for (;;) {
        if (pos_ >= text_.size()) {
          TToken at = token_;
          Fail(c == '\'' ? "a string is not closed" : "a field name is not closed", at);
        }
        if (text_[pos_] == close) {
          // A doubled quote, as in 'it''s', adds one quote and scanning goes on; brackets have no
          // escape, so the first ']' always closes the name.
          if (close != ']' && pos_ + 1 < text_.size() && text_[pos_ + 1] == close) {
            token_.text += close;
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        token_.text += text_[pos_++];
      }
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               ((c == '-' || c == '+') && pos_ + 1 < text_.size() &&
                std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])))) {
      token_.kind = TTokenKind::Number;
      token_.text += text_[pos_++];
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])))
        token_.text += text_[pos_++];
      // Digits run straight into a letter, underscore or high byte, as in "12ab", fail here rather
      // than splitting into a number and a name.
      if (pos_ < text_.size() && isNameChar(text_[pos_])) {
        TToken at = token_;
        Fail("'" + token_.text + text_[pos_] + "' is not a number", at);
      }
    } else if (isNameChar(c)) {
      token_.kind = TTokenKind::Name;
      while (pos_ < text_.size() && isNameChar(text_[pos_])) token_.text += text_[pos_++];
    } else {
      token_.kind = TTokenKind::Op;  // never a valid operator: reported where it stands
      token_.text = c;
      TToken at = token_;
      Fail(std::string("'") + c + "' is not expected here", at);
    }
  }

  static constexpr int kMaxDepth = 200;
  // Only a reference: the parser must not outlive the string, which is why the constructor passes
  // its own member text_.
  const std::string& text_;
  size_t pos_ = 0;
  int depth_ = 0;
  TToken token_;
};

// Yields only True or False; Unknown comes from NULL values alone, before this is reached.
template <typename T>
TTri Compare(const T& a, TOp op, const T& b) {
  bool r = false;
  switch (op) {
    case TOp::Eq:
      r = a == b;
      break;
    case TOp::Ne:
      r = a != b;
      break;
    case TOp::Lt:
      r = a < b;
      break;
    case TOp::Gt:
      r = a > b;
      break;
    case TOp::Le:
      r = a <= b;
      break;
    case TOp::Ge:
      r = a >= b;
      break;
  }
  return r ? TTri::True : TTri::False;
}

TTri Evaluate(const Node& n, const TStoredValue* values) {
  switch (n.kind) {
    // False on either side decides, even when the other side is Unknown: with a NULL, "a=1 AND
    // b=2" on a record with b=3 is False; the right side is not evaluated once the left is False.
    case Node::Kind::And: {
      const TTri l = Evaluate(*n.left, values);
      if (l == TTri::False) return TTri::False;
      const TTri r = Evaluate(*n.right, values);
      if (r == TTri::False) return TTri::False;
      return l == TTri::True && r == TTri::True ? TTri::True : TTri::Unknown;
    }
    // True on either side decides even against Unknown; the result is False only when both sides
    // are False.
    case Node::Kind::Or: {
      const TTri l = Evaluate(*n.left, values);
      if (l == TTri::True) return TTri::True;
      const TTri r = Evaluate(*n.right, values);
      if (r == TTri::True) return TTri::True;
      return l == TTri::False && r == TTri::False ? TTri::False : TTri::Unknown;
    }
    // NOT of Unknown stays Unknown, so "NOT a=1" still rejects a record whose a is NULL.
    case Node::Kind::Not: {
      const TTri x = Evaluate(*n.left, values);
      return x == TTri::Unknown ? x : (x == TTri::True ? TTri::False : TTri::True);
    }
    case Node::Kind::Compare: {
      const TStoredValue& v = values[static_cast<size_t>(n.fieldIndex)];
      // Text compares byte by byte through string_view, so the comparison is case-sensitive.
      if (const auto* s = std::get_if<std::string_view>(&v))
        return Compare(*s, n.op, std::string_view(n.constant.text));
      if (const auto* i = std::get_if<int64_t>(&v)) {
        // Any nonzero stored boolean counts as 1, so TRUE (1) matches a stored 5 and FALSE (0)
        // does not.
        if (n.fieldType == ftBoolean) return Compare<int64_t>(*i != 0 ? 1 : 0, n.op, n.number);
        return Compare(*i, n.op, n.number);
      }
      // A NULL value makes the comparison Unknown, whatever the operator, including '<>'.
      return TTri::Unknown;
    }
  }
  return TTri::Unknown;
}

void ResolveNode(Node& n, const std::string& text,
                 const std::function<TField*(const std::string&)>& fieldByName) {
  // NOT nodes have no right child, hence the check before the second call.
  if (n.kind != Node::Kind::Compare) {
    ResolveNode(*n.left, text, fieldByName);
    if (n.right) ResolveNode(*n.right, text, fieldByName);
    return;
  }
  TField* field = fieldByName(n.fieldName);
  // A Name constant can only be TRUE or FALSE, since ParseComparison accepts no other bare name as
  // a value.
  const bool isBoolean = n.constant.kind == TTokenKind::Name;
  bool fits = false;
  switch (field->DataType()) {
    case ftBoolean:
      fits = isBoolean;
      break;
    case ftInteger:
    case ftAutoInc:
      fits = n.constant.kind == TTokenKind::Number;
      break;
    case ftString:
      fits = n.constant.kind == TTokenKind::String;
      break;
    case ftUnknown:
      break;
  }
  if (!fits) {
    // Strings are shown in their quotes, giving for example "field 'Active' cannot be compared
    // with 'yes'".
    const std::string shown =
        n.constant.kind == TTokenKind::String ? "'" + n.constant.text + "'" : n.constant.text;
    throw EDBISAMEngineError(DBISAM_BADFILTER,
                             Format("Invalid filter expression '%s': field '%s' cannot be compared with %s",
                                    text.c_str(), field->FieldName().c_str(), shown.c_str()));
  }
  n.fieldIndex = field->Index();
  n.fieldType = field->DataType();
}

}  // namespace

// Parsing happens at construction, so a TFilterExpression that exists always holds a tree.
TFilterExpression::TFilterExpression(const std::string& text) : text_(text) {
  root_ = TParser(text_).ParseAll();
}

TFilterExpression::~TFilterExpression() = default;

void TFilterExpression::Resolve(const std::function<TField*(const std::string&)>& fieldByName) {
  ResolveNode(*root_, text_, fieldByName);
}

// Only True selects the record; False and Unknown both reject it.
bool TFilterExpression::Matches(const TStoredValue* values) const {
  return Evaluate(*root_, values) == TTri::True;
}
