#pragma once
// The text of a smart collection's rules in one CSV cell, in both directions:
//   (COLUMN OP 'condition') AND (COLUMN OP 'condition') ...   or the same joined by OR,
// and a single rule applied disjunctively as its clause followed by " OR" (a bare clause reads as
// joined by AND, as every earlier export wrote it).
// The export writes it with serialize_rule_set; the collection import plan reads the edited cell
// back with parse_rule_set. What the serialiser writes (for the ten known relations and column
// names without blanks, quotes or parentheses) parses back into the same rules.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorada::csv {

// One smart-collection rule, with the platform's column and relation names.
struct Rule {
  std::string column;
  std::string relation;
  std::string condition;  // empty for IS_SET / IS_NOT_SET
  // "namespace.key" of a PRODUCT_/VARIANT_METAFIELD_DEFINITION rule; present-but-empty differs from absent.
  std::optional<std::string> metafield_key;
  bool operator==(const Rule&) const = default;
};

struct RuleSet {
  std::vector<Rule> rules;
  bool applied_disjunctively = false;  // true: joined by OR (any rule), false: by AND (all rules)
  bool operator==(const RuleSet&) const = default;
};

// Why a cell was refused; display() is the text shown to the user.
struct RuleParseError {
  enum class Kind { EmptyCell, MixedJoiners, UnsupportedOperator, MalformedClause };
  Kind kind;
  std::string text;  // the operator or clause as found (UnsupportedOperator, MalformedClause)
  std::string display() const;
  bool operator==(const RuleParseError&) const = default;
};

// The cell operator of a relation and whether a quoted condition follows it. A relation outside
// the ten known ones gives its own name (with a condition), which reading back refuses.
struct CellOperator {
  std::string op;
  bool takes_condition;
};
CellOperator relation_to_op(std::string_view relation);

std::string serialize_rule_set(const RuleSet& set);
std::expected<RuleSet, RuleParseError> parse_rule_set(std::string_view cell);
// One "(...)" clause.
std::expected<Rule, RuleParseError> parse_clause(std::string_view clause);

}  // namespace velmorada::csv
