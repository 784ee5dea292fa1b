/*
 * Converts collection rules to the text of one cell and back, with kOperators as the vocabulary
 * for both ways. Writing goes rule by rule through relation_to_op and escape_condition. Reading
 * trims the cell, lets split_clauses cut it at the joiners, and hands each piece to parse_clause.
 * The first clause that fails ends the reading with its error, so a caller gets the full rule set
 * or none of it.
 */
#include "csv/collection_rules.hpp"

#include <array>

#include <fmt/format.h>

#include "wire/quoted.hpp"
#include "wire/trim.hpp"

namespace velmorada::csv {
namespace {

using wire::trim_view;

// Read by `op` when parsing and by `relation` when writing; both searches take the first match, so
// the order of entries sharing a relation decides which operator is written.
struct OperatorEntry {
  std::string_view op;
  std::string_view relation;
  bool takes_condition;
};

// The one vocabulary of both directions. "<>" is only ever read; "!=" is what is written.
constexpr std::array<OperatorEntry, 11> kOperators{{
    {"=", "EQUALS", true},
    {"!=", "NOT_EQUALS", true},
    {"<>", "NOT_EQUALS", true},
    {">", "GREATER_THAN", true},
    {"<", "LESS_THAN", true},
    {"CONTAINS", "CONTAINS", true},
    {"NOT CONTAINS", "NOT_CONTAINS", true},
    {"STARTS WITH", "STARTS_WITH", true},
    {"ENDS WITH", "ENDS_WITH", true},
    {"IS SET", "IS_SET", false},
    {"IS NOT SET", "IS_NOT_SET", false},
}};

// A single rule applied disjunctively has no joiner between clauses to say so: its clause is
// followed by this instead. Exports before this mark wrote such a rule as a bare clause, which
// still reads as joined by AND.
constexpr std::string_view kTrailingOr = " OR";

// Both names are 28 characters long, and parse_clause relies on that: it uses the length of the
// first to cut off either one.
constexpr std::string_view kProductMetafieldColumn = "PRODUCT_METAFIELD_DEFINITION";
constexpr std::string_view kVariantMetafieldColumn = "VARIANT_METAFIELD_DEFINITION";

bool is_metafield_column(std::string_view column) {
  return column == kProductMetafieldColumn || column == kVariantMetafieldColumn;
}

// The match is exact: "contains" in lower case or "NOT CONTAINS" with two blanks between its words
// gives null, which parse_clause reports as an unsupported operator.
const OperatorEntry* find_operator(std::string_view op) {
  for (const auto& e : kOperators)
    if (e.op == op) return &e;
  return nullptr;
}

RuleParseError malformed(std::string_view clause) {
  return {RuleParseError::Kind::MalformedClause, std::string(clause)};
}

// Doubles each apostrophe so that it cannot be taken for the closing quote: men's becomes men''s.
std::string escape_condition(std::string_view condition) {
  std::string out;
  out.reserve(condition.size());
  for (char c : condition) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out;
}

// Reverses escape_condition on the text between the outer quotes. A pair counts once and its
// second half is skipped, so four apostrophes in a row give two; a single one is kept as it is.
std::string unescape_condition(std::string_view quoted_inner) {
  std::string out;
  out.reserve(quoted_inner.size());
  for (std::size_t i = 0; i < quoted_inner.size(); ++i) {
    out += quoted_inner[i];
    if (quoted_inner[i] == '\'' && i + 1 < quoted_inner.size() && quoted_inner[i + 1] == '\'') ++i;
  }
  return out;
}

// Splits the trimmed cell into clause texts at top-level " AND " / " OR ", outside quotes.
struct Split {
  // Views into the text given to split_clauses, so they must not outlive it.
  std::vector<std::string_view> clauses;
  bool saw_and = false;
  bool saw_or = false;
  // Where a top-level " OR" ends the text (the mark of a single rule applied disjunctively), if it does.
  std::optional<std::size_t> trailing_or;
};

// One pass over the text, where a blank can begin a joiner only outside quotes and at depth 0. In
// "(TITLE CONTAINS 'a AND b') AND (TAG = 'c')" the first AND is part of the condition and only the
// second one cuts, giving two clauses. The piece after the last joiner is pushed at the end, so
// there is at least one clause, possibly empty.
Split split_clauses(std::string_view text) {
  Split out;
  long depth = 0;
  bool in_quote = false;
  std::size_t start = 0;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    char c = text[i];
    if (in_quote) {
      if (c == '\'') {
        // A doubled apostrophe is condition text, so both characters are passed over and the quote
        // stays open.
        if (i + 1 < n && text[i + 1] == '\'') {
          i += 2;
          continue;
        }
        in_quote = false;
      }
      ++i;
      continue;
    }
    if (c == '\'') {
      in_quote = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ' ' && depth == 0) {
      std::string_view from = text.substr(i);
      std::size_t skip = 0;
      if (from.size() >= 5 && from.starts_with(" AND ")) {
        skip = 5;
        out.saw_and = true;
      } else if (from.starts_with(" OR ")) {
        skip = 4;
        out.saw_or = true;
      } else if (from == kTrailingOr) {
        out.trailing_or = i;
      }
      if (skip) {
        out.clauses.push_back(trim_view(text.substr(start, i - start)));
        i += skip;
        start = i;
        continue;
      }
    }
    ++i;
  }
  out.clauses.push_back(trim_view(text.substr(start)));
  return out;
}

}  // namespace

std::string RuleParseError::display() const {
  switch (kind) {
    case Kind::EmptyCell: return "empty rules cell";
    case Kind::MixedJoiners:
      return "Shopify smart collections support only all-AND or all-OR rules, not a mix; split into separate "
             "collections or pick one connective";
    case Kind::UnsupportedOperator:
      return fmt::format(
          "unsupported operator {}; Shopify collection rules support = != <> > < CONTAINS, NOT CONTAINS, STARTS "
          "WITH, ENDS WITH, IS SET, IS NOT SET (no >=, <=)",
          wire::quoted(text));
    case Kind::MalformedClause: return fmt::format("malformed rule clause {}", wire::quoted(text));
  }
  return {};
}

CellOperator relation_to_op(std::string_view relation) {
  for (const auto& e : kOperators)
    if (e.relation == relation) return {std::string(e.op), e.takes_condition};  // NOT_EQUALS meets "!=" first
  return {std::string(relation), true};
}

std::string serialize_rule_set(const RuleSet& set) {
  std::string out;
  // Rules do not carry their own joiner: the flag picks one for the entire cell, which is why
  // parse_rule_set refuses a mix.
  const std::string_view joiner = set.applied_disjunctively ? " OR " : " AND ";
  for (std::size_t i = 0; i < set.rules.size(); ++i) {
    const Rule& rule = set.rules[i];
    if (i) out += joiner;
    auto [op, takes_condition] = relation_to_op(rule.relation);
    std::string column = rule.column;
    // Gives for example "PRODUCT_METAFIELD_DEFINITION:custom.size". An empty key still writes the
    // colon, which lets the reader tell it from an absent key; a key on another column is not
    // written.
    if (rule.metafield_key && is_metafield_column(rule.column)) column += ":" + *rule.metafield_key;
    if (takes_condition) out += fmt::format("({} {} '{}')", column, op, escape_condition(rule.condition));
    else out += fmt::format("({} {})", column, op);
  }
  if (set.rules.size() == 1 && set.applied_disjunctively) out += kTrailingOr;
  return out;
}

// Takes "(TITLE CONTAINS 'men''s')" apart from the left: the column is TITLE, the operator is the
// text up to the first apostrophe, CONTAINS, and the condition is unescaped to men's. The error
// carries the clause as found, or just the operator when that is what was not recognised.
std::expected<Rule, RuleParseError> parse_clause(std::string_view clause) {
  if (clause.empty()) return std::unexpected(malformed(clause));
  if (clause.size() < 2 || clause.front() != '(' || clause.back() != ')') return std::unexpected(malformed(clause));
  std::string_view inner = trim_view(clause.substr(1, clause.size() - 2));

  // The first blank ends the column, so a column cannot hold one, while the operator after it can,
  // as in "IS NOT SET".
  auto blank = inner.find(' ');
  if (blank == std::string_view::npos) return std::unexpected(malformed(clause));
  std::string_view column_text = trim_view(inner.substr(0, blank));
  std::string_view rest = trim_view(inner.substr(blank + 1));

  std::string_view op;
  std::string condition;
  if (auto quote = rest.find('\''); quote != std::string_view::npos) {
    op = trim_view(rest.substr(0, quote));
    std::string_view quoted = trim_view(rest.substr(quote));
    // The size test refuses a lone apostrophe, which would otherwise count as both the opening and
    // the closing quote.
    if (quoted.size() < 2 || quoted.back() != '\'') return std::unexpected(malformed(clause));
    condition = unescape_condition(quoted.substr(1, quoted.size() - 2));
  } else {
    // With no quote the entire rest has to be an operator, so "CONTAINS shoes" is refused as an
    // unsupported one.
    op = rest;
  }

  const OperatorEntry* entry = find_operator(op);
  if (!entry) return std::unexpected(RuleParseError{RuleParseError::Kind::UnsupportedOperator, std::string(op)});
  // Keeps the condition empty for these relations: "(TAG IS SET 'x')" reads the same as "(TAG IS
  // SET)".
  if (!entry->takes_condition) condition.clear();

  Rule rule;
  rule.relation = std::string(entry->relation);
  rule.condition = std::move(condition);
  constexpr std::size_t kColumnLength = kProductMetafieldColumn.size();
  // The first colon must stand right after the column name. When nothing follows it the key is
  // present but empty; other columns keep a colon as part of their name.
  if (column_text.find(':') == kColumnLength && is_metafield_column(column_text.substr(0, kColumnLength))) {
    rule.column = std::string(column_text.substr(0, kColumnLength));
    rule.metafield_key = std::string(column_text.substr(kColumnLength + 1));
  } else {
    rule.column = std::string(column_text);
  }
  return rule;
}

std::expected<RuleSet, RuleParseError> parse_rule_set(std::string_view cell) {
  std::string_view text = trim_view(cell);
  if (text.empty()) return std::unexpected(RuleParseError{RuleParseError::Kind::EmptyCell, {}});
  Split split = split_clauses(text);
  // Tested before any clause is read, so a mix is reported as such even when one of the clauses is
  // malformed too.
  if (split.saw_and && split.saw_or) return std::unexpected(RuleParseError{RuleParseError::Kind::MixedJoiners, {}});
  RuleSet set;
  set.applied_disjunctively = split.saw_or;
  // One clause and the trailing mark: that rule alone, applied disjunctively. After several
  // clauses, or before a clause that does not read, the mark stays part of the last clause, which
  // is refused as ever.
  if (split.clauses.size() == 1 && split.trailing_or) {
    // For "(TAG = 'x') OR" the mark starts at 11, and the 11 characters before it are the clause.
    if (auto rule = parse_clause(trim_view(text.substr(0, *split.trailing_or)))) {
      set.rules.push_back(std::move(*rule));
      set.applied_disjunctively = true;
      return set;
    }
  }
  set.rules.reserve(split.clauses.size());
  for (std::string_view clause : split.clauses) {
    auto rule = parse_clause(clause);
    if (!rule) return std::unexpected(rule.error());
    set.rules.push_back(std::move(*rule));
  }
  return set;
}

}  // namespace velmorada::csv
