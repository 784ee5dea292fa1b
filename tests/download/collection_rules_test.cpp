// The rules cell grammar, both directions: a table of cells read, a table of cells refused with
// their messages, and the round trip of what the serialiser writes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "csv/collection_rules.hpp"

using namespace velmorada::csv;
using Kind = RuleParseError::Kind;

namespace {

// The key defaults to nullopt, which is not the same as an empty key: a metafield column with
// nothing after its colon is expected to give "", while one without a colon gives nullopt.
Rule rule(std::string column, std::string relation, std::string condition,
          std::optional<std::string> key = std::nullopt) {
  return Rule{std::move(column), std::move(relation), std::move(condition), std::move(key)};
}

// Flattens a rule to one line so that a failed comparison prints both sides readably. The "key="
// prefix keeps an empty key apart from a missing one:
// "PRODUCT_METAFIELD_DEFINITION|EQUALS|red|key=" against
// "PRODUCT_METAFIELD_DEFINITION|EQUALS|red|nokey".
std::string describe(const Rule& r) {
  return r.column + "|" + r.relation + "|" + r.condition + "|" +
         (r.metafield_key ? "key=" + *r.metafield_key : "nokey");
}

}  // namespace

// A condition runs from the first quote of its clause to the last, and doubled quotes inside are
// then halved, so 'it''s' and 'it's' both give it's. What follows the colon becomes a key for the
// two metafield columns, even when it is empty or has no dot; for other names, such as
// COL_A:ns.key, the colon stays in the column.
TEST(CollectionRules, AcceptedCells) {
  struct Case {
    std::string cell;
    // Expected in the order the clauses stand in the cell, since the check below compares them
    // index by index.
    std::vector<Rule> rules;
    bool disjunctive;
  };
  // Several spellings may lead to one relation (!= and <> both read as NOT_EQUALS), and IS SET
  // drops a condition written after it, so a cell read here need not be written back as the same
  // text.
  const std::vector<Case> cases = {
      // A bare clause (every earlier export's single rule) reads as joined by AND; a trailing " OR"
      // marks a single rule applied disjunctively.
      {"(COL_A = 'a')", {rule("COL_A", "EQUALS", "a")}, false},
      {"  (COL_A = 'a')\n", {rule("COL_A", "EQUALS", "a")}, false},
      {"(COL_A = 'a') OR", {rule("COL_A", "EQUALS", "a")}, true},
      {" (COL_A IS SET)  OR \n", {rule("COL_A", "IS_SET", "")}, true},
      {"(COL_A = 'x'' OR') OR", {rule("COL_A", "EQUALS", "x' OR")}, true},
      {"(COL_A CONTAINS 'x AND y') OR (COL_B = 'z')",
       {rule("COL_A", "CONTAINS", "x AND y"), rule("COL_B", "EQUALS", "z")},
       true},
      {"(COL_A = 'a') AND (COL_B != 'b') AND (COL_C > '3')",
       {rule("COL_A", "EQUALS", "a"), rule("COL_B", "NOT_EQUALS", "b"), rule("COL_C", "GREATER_THAN", "3")},
       false},
      {"(COL_A = 'it''s')", {rule("COL_A", "EQUALS", "it's")}, false},
      // An undoubled quote inside stays as one quote.
      {"(COL_A = 'it's')", {rule("COL_A", "EQUALS", "it's")}, false},
      // Lower-case joiners are not joiners: one clause whose condition runs across.
      {"(COL_A = 'a') and (COL_B = 'b')", {rule("COL_A", "EQUALS", "a') and (COL_B = 'b")}, false},
      {"(COL_A ='a')", {rule("COL_A", "EQUALS", "a")}, false},
      {"(COL_A    <    '5'  )", {rule("COL_A", "LESS_THAN", "5")}, false},
      {"(COL_A <> 'x')", {rule("COL_A", "NOT_EQUALS", "x")}, false},
      {"(COL_A CONTAINS)", {rule("COL_A", "CONTAINS", "")}, false},
      {"(COL_A NOT CONTAINS 'n')", {rule("COL_A", "NOT_CONTAINS", "n")}, false},
      {"(COL_A STARTS WITH 's')", {rule("COL_A", "STARTS_WITH", "s")}, false},
      {"(COL_A ENDS WITH 'e')", {rule("COL_A", "ENDS_WITH", "e")}, false},
      {"(COL_A IS SET)", {rule("COL_A", "IS_SET", "")}, false},
      {"(COL_A IS SET 'x')", {rule("COL_A", "IS_SET", "")}, false},
      {"(COL_A IS NOT SET)", {rule("COL_A", "IS_NOT_SET", "")}, false},
      {"(COL_A = '')", {rule("COL_A", "EQUALS", "")}, false},
      {"(COL_A = '(x) OR (y)')", {rule("COL_A", "EQUALS", "(x) OR (y)")}, false},
      {"(TITLE = 'Caf\xC3\xA9')", {rule("TITLE", "EQUALS", "Caf\xC3\xA9")}, false},
      {"(PRODUCT_METAFIELD_DEFINITION:ns.key = 'red')",
       {rule("PRODUCT_METAFIELD_DEFINITION", "EQUALS", "red", "ns.key")},
       false},
      {"(VARIANT_METAFIELD_DEFINITION:custom.a.b = 'x')",
       {rule("VARIANT_METAFIELD_DEFINITION", "EQUALS", "x", "custom.a.b")},
       false},
      {"(PRODUCT_METAFIELD_DEFINITION = 'red')", {rule("PRODUCT_METAFIELD_DEFINITION", "EQUALS", "red")}, false},
      {"(PRODUCT_METAFIELD_DEFINITION: = 'red')", {rule("PRODUCT_METAFIELD_DEFINITION", "EQUALS", "red", "")}, false},
      {"(PRODUCT_METAFIELD_DEFINITION:nodot = 'red')",
       {rule("PRODUCT_METAFIELD_DEFINITION", "EQUALS", "red", "nodot")},
       false},
      {"(COL_A:ns.key = 'y')", {rule("COL_A:ns.key", "EQUALS", "y")}, false},
      {"(XPRODUCT_METAFIELD_DEFINITION:ns.k = 'y')",
       {rule("XPRODUCT_METAFIELD_DEFINITION:ns.k", "EQUALS", "y")},
       false},
  };
  for (const auto& c : cases) {
    auto r = parse_rule_set(c.cell);
    // This has to be an ASSERT, because the lines after it dereference the result. It leaves the
    // whole test, so cases later in the table do not run once one cell is refused.
    ASSERT_TRUE(r.has_value()) << c.cell << " -> " << r.error().display();
    // The sizes must agree before the loop indexes both lists; a parse that gave fewer rules would
    // otherwise be read past its end.
    ASSERT_EQ(r->rules.size(), c.rules.size()) << c.cell;
    for (std::size_t i = 0; i < c.rules.size(); ++i) EXPECT_EQ(describe(r->rules[i]), describe(c.rules[i])) << c.cell;
    EXPECT_EQ(r->applied_disjunctively, c.disjunctive) << c.cell;
  }
}

// Refusals have an order: an empty cell, then mixed joiners over the whole cell, then the clauses
// from left to right, each for its shape and quoting before its operator. A cell with several
// faults is expected to report the earliest of these.
TEST(CollectionRules, RefusedCells) {
  // The tail shared by unsupported-operator messages, which follows the quoted operator. Rewording
  // the message in the parser means changing it here too.
  const std::string kOps =
      "; Shopify collection rules support = != <> > < CONTAINS, NOT CONTAINS, STARTS WITH, ENDS WITH, IS SET, IS NOT "
      "SET "
      "(no >=, <=)";
  struct Case {
    std::string cell;
    Kind kind;
    // The piece at fault as it was read: the clause for a malformed one, the operator for an
    // unsupported one, and empty for the two kinds that concern the whole cell. It is compared in
    // every case, so "" here is an expectation.
    std::string text;
    // Unlike the text, an empty message means that the wording is not checked for this case.
    std::string message;
  };
  // Two cases need tracing. In "AND  AND" the two joiners touch, which leaves an empty clause
  // between them, hence the text "". In "(COL_A\t= 'a')" the first blank comes after the equals
  // sign, so the column is "COL_A\t=" and nothing is left for the operator before the quote.
  const std::vector<Case> cases = {
      {"", Kind::EmptyCell, "", "empty rules cell"},
      {" \t\n\xC2\xA0", Kind::EmptyCell, "", "empty rules cell"},
      {"(COL_A = 'a') AND (COL_B = 'b') OR (COL_C = 'c')", Kind::MixedJoiners, "",
       "Shopify smart collections support only all-AND or all-OR rules, not a mix; split into separate collections or "
       "pick one connective"},
      // Mixed joiners are found before any clause is read.
      {"(COL_A = 'a') AND garbage OR (COL_C = 'c')", Kind::MixedJoiners, "", ""},
      {"(COL_A = 'a') AND  AND (COL_B = 'b')", Kind::MalformedClause, "", "malformed rule clause \"\""},
      {"(COL_A = 'a') AND", Kind::MalformedClause, "(COL_A = 'a') AND", "malformed rule clause \"(COL_A = 'a') AND\""},
      // The trailing " OR" marks a single clause only; elsewhere it stays part of the clause.
      {"(COL_A = 'a') OR (COL_B = 'b') OR", Kind::MalformedClause, "(COL_B = 'b') OR", ""},
      {"(COL_A = 'a') AND (COL_B = 'b') OR", Kind::MalformedClause, "(COL_B = 'b') OR", ""},
      {"(COL_A = 'a OR", Kind::MalformedClause, "(COL_A = 'a OR", ""},
      {"(COL_A = 'a' OR)", Kind::MalformedClause, "(COL_A = 'a' OR)", ""},
      {"COL_A = 'a' OR", Kind::MalformedClause, "COL_A = 'a' OR", ""},
      {"COL_A = 'a'", Kind::MalformedClause, "COL_A = 'a'", ""},
      {"(COL_A='a')", Kind::MalformedClause, "(COL_A='a')", ""},
      // Only the blank separates the column; a tab does not.
      {"(COL_A\t=\t'a')", Kind::MalformedClause, "(COL_A\t=\t'a')", "malformed rule clause \"(COL_A\\t=\\t'a')\""},
      {"(COL_A\t= 'a')", Kind::UnsupportedOperator, "", ""},
      {"(COL_A = 'abc)", Kind::MalformedClause, "(COL_A = 'abc)", ""},
      {"(COL_A = ')", Kind::MalformedClause, "(COL_A = ')", ""},
      // A badly quoted condition wins over an unknown operator.
      {"(COL_A >= 'abc)", Kind::MalformedClause, "(COL_A >= 'abc)", ""},
      {"()", Kind::MalformedClause, "()", ""},
      {"(", Kind::MalformedClause, "(", ""},
      {"(COL_A >= '10')", Kind::UnsupportedOperator, ">=", "unsupported operator \">=\"" + kOps},
      {"(COL_A <= '10')", Kind::UnsupportedOperator, "<=", ""},
      {"(COL_A equals 'a')", Kind::UnsupportedOperator, "equals", ""},
      {"(COL_A 'a')", Kind::UnsupportedOperator, "", "unsupported operator \"\"" + kOps},
      {"(COL_A NOT  CONTAINS 'a')", Kind::UnsupportedOperator, "NOT  CONTAINS", ""},
      {"(COL_A is set)", Kind::UnsupportedOperator, "is set", ""},
      // The first failing clause decides.
      {"(COL_A = 'a') OR (COL_B ~ 'b') OR (bad", Kind::UnsupportedOperator, "~", ""},
  };
  for (const auto& c : cases) {
    auto r = parse_rule_set(c.cell);
    // error() may be called only on a result without a value, so an accepted cell must stop the
    // test here.
    ASSERT_FALSE(r.has_value()) << c.cell;
    EXPECT_EQ(r.error().kind, c.kind) << c.cell;
    EXPECT_EQ(r.error().text, c.text) << c.cell;
    if (!c.message.empty()) {
      EXPECT_EQ(r.error().display(), c.message) << c.cell;
    }
  }
}

// An empty set gives an empty cell whichever way it is joined, and the parser refuses that cell,
// so an empty set cannot make the round trip.
TEST(CollectionRules, SerialiseWritesTheCellGrammar) {
  struct Case {
    RuleSet set;
    std::string cell;
  };
  // Quotes in a condition are doubled on the way out, and IS_SET leaves out even a condition that
  // was given. With one rule there is no joiner to carry the flag, so a disjunctive one gets the
  // trailing " OR"; with two or more the joiner itself shows it.
  const std::vector<Case> cases = {
      {{{}, false}, ""},
      {{{}, true}, ""},
      {{{rule("COL_A", "EQUALS", "it's")}, false}, "(COL_A = 'it''s')"},
      {{{rule("COL_A", "EQUALS", "it's")}, true}, "(COL_A = 'it''s') OR"},
      {{{rule("COL_A", "IS_SET", "")}, true}, "(COL_A IS SET) OR"},
      {{{rule("COL_A", "EQUALS", "a"), rule("COL_B", "NOT_EQUALS", "b")}, false}, "(COL_A = 'a') AND (COL_B != 'b')"},
      {{{rule("COL_A", "CONTAINS", "a"), rule("COL_B", "LESS_THAN", "5")}, true},
       "(COL_A CONTAINS 'a') OR (COL_B < '5')"},
      {{{rule("COL_A", "IS_SET", "ignored"), rule("COL_B", "IS_NOT_SET", "")}, false},
       "(COL_A IS SET) AND (COL_B IS NOT SET)"},
      {{{rule("PRODUCT_METAFIELD_DEFINITION", "EQUALS", "red", "custom.color")}, false},
       "(PRODUCT_METAFIELD_DEFINITION:custom.color = 'red')"},
      {{{rule("VARIANT_METAFIELD_DEFINITION", "EQUALS", "red", "")}, false}, "(VARIANT_METAFIELD_DEFINITION: = 'red')"},
      // A metafield key on any other column is not written.
      {{{rule("TAG", "EQUALS", "x", "custom.color")}, false}, "(TAG = 'x')"},
      // Relations outside the table are written as their own names.
      {{{rule("COL_A", "FOO", "x")}, false}, "(COL_A FOO 'x')"},
      {{{rule("COL_A", "", "x")}, false}, "(COL_A  'x')"},
  };
  for (const auto& c : cases) EXPECT_EQ(serialize_rule_set(c.set), c.cell);
}

// The rules compare equal afterwards only because the IS_SET and IS_NOT_SET ones start with empty
// conditions: a condition there would be lost in writing. The condition of two quotes is written
// as six, four for the doubled pair and two around them.
TEST(CollectionRules, RoundTrip) {
  // Every known relation, with conditions that hold joiners, parentheses and quotes.
  RuleSet set{{rule("TITLE", "EQUALS", "it's (x) AND y"), rule("TAG", "NOT_EQUALS", "a OR b"),
               rule("VARIANT_PRICE", "GREATER_THAN", "10"), rule("VARIANT_WEIGHT", "LESS_THAN", "2.5"),
               rule("TITLE", "CONTAINS", "''"), rule("TITLE", "NOT_CONTAINS", "x"), rule("TYPE", "STARTS_WITH", "S"),
               rule("VENDOR", "ENDS_WITH", "Co."), rule("PRODUCT_METAFIELD_DEFINITION", "IS_SET", "", "ns.key"),
               rule("VARIANT_METAFIELD_DEFINITION", "IS_NOT_SET", "", "ns.k2"),
               rule("PRODUCT_METAFIELD_DEFINITION", "EQUALS", "r\xC3\xB6t", "custom.color")},
              false};
  // All eleven rules go first and then the first alone, because resize cuts the set down in place
  // and the dropped rules could not be brought back. The single rule is needed to cover the
  // trailing " OR" form.
  for (std::size_t count : {set.rules.size(), std::size_t{1}}) {
    set.rules.resize(count);
    for (bool disjunctive : {false, true}) {
      set.applied_disjunctively = disjunctive;
      auto back = parse_rule_set(serialize_rule_set(set));
      ASSERT_TRUE(back.has_value()) << back.error().display();
      // Compares whole sets, so the metafield keys and the joining flag must survive as well as
      // the rules' texts.
      EXPECT_EQ(*back, set) << serialize_rule_set(set);
    }
  }
}

// The serialiser writes a relation it does not know without failing, so the mistake shows up only
// on reading: FOO comes back as the operator at fault.
TEST(CollectionRules, UnknownRelationsDoNotReadBack) {
  auto r = parse_rule_set(serialize_rule_set({{rule("COL_A", "FOO", "x")}, false}));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), (RuleParseError{Kind::UnsupportedOperator, "FOO"}));
  // An empty relation leaves two blanks between column and condition, "(COL_A  'x')", and the
  // operator read between them is empty.
  r = parse_rule_set(serialize_rule_set({{rule("COL_A", "", "x")}, false}));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), (RuleParseError{Kind::UnsupportedOperator, ""}));
}

// Relation names are matched by exact case: "equals" is not EQUALS, so it comes back as its own
// operator instead of "=", and like other unknown names it is taken to need a condition.
TEST(CollectionRules, RelationToOperator) {
  EXPECT_EQ(relation_to_op("NOT_EQUALS").op, "!=");
  EXPECT_FALSE(relation_to_op("IS_SET").takes_condition);
  EXPECT_TRUE(relation_to_op("STARTS_WITH").takes_condition);
  EXPECT_EQ(relation_to_op("equals").op, "equals");
  EXPECT_TRUE(relation_to_op("equals").takes_condition);
}
