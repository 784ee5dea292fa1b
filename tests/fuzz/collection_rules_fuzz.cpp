// The reader of a smart collection's rules cell, two ways. On arbitrary text: whatever it reads
// with names the writer can write (no quotes or parentheses in a column or metafield key; the
// platform's columns have none), written back by the export's writer, reads as the same rules (an
// exported cell re-imported unchanged plans no write), and a refusal always has a message. On rules built from the
// input (known relations, columns without blanks, quotes or parentheses, any condition): what the writer makes reads
// back as those rules.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

#include "csv/collection_rules.hpp"

namespace {

using velmorada::csv::Rule;
using velmorada::csv::RuleSet;

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "collection rules fuzz: %s for the cell \"%.*s\"\n", what, static_cast<int>(text.size()),
               text.data());
  std::abort();
}

bool writable_name(std::string_view name) { return name.find_first_of("'()") == std::string_view::npos; }

void read_back(std::string_view cell) {
  auto set = velmorada::csv::parse_rule_set(cell);
  if (!set) {
    if (set.error().display().empty()) fail("a refusal without a message", cell);
    return;
  }
  if (set->rules.empty()) fail("an accepted cell without rules", cell);
  for (const Rule& rule : set->rules)
    if (!writable_name(rule.column) || (rule.metafield_key && !writable_name(*rule.metafield_key))) return;
  const std::string written = velmorada::csv::serialize_rule_set(*set);
  auto again = velmorada::csv::parse_rule_set(written);
  if (!again) fail("the writer's text of accepted rules is refused", cell);
  if (*again != *set) fail("the writer's text of accepted rules reads as other rules", cell);
}

constexpr std::array<std::string_view, 10> kRelations{"EQUALS",   "NOT_EQUALS",   "GREATER_THAN", "LESS_THAN",
                                                      "CONTAINS", "NOT_CONTAINS", "STARTS_WITH",  "ENDS_WITH",
                                                      "IS_SET",   "IS_NOT_SET"};
constexpr std::array<std::string_view, 6> kColumns{
    "TITLE", "TYPE", "VENDOR", "VARIANT_PRICE", "PRODUCT_METAFIELD_DEFINITION", "VARIANT_METAFIELD_DEFINITION"};

// Printable ASCII without blanks, quotes or parentheses (the writer's precondition for names; the
// platform's column names and metafield keys are ASCII).
std::string name_text(FuzzedDataProvider& in) {
  std::string s = in.ConsumeRandomLengthString(24);
  std::string out;
  for (char c : s)
    if (c > ' ' && c < 0x7f && c != '\'' && c != '(' && c != ')') out += c;
  return out;
}

void write_then_read(FuzzedDataProvider& in) {
  RuleSet set;
  set.applied_disjunctively = in.ConsumeBool();
  const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(1, 5);
  for (std::size_t n = 0; n < count; ++n) {
    Rule rule;
    const bool known_column = in.ConsumeBool();
    rule.column = known_column ? std::string(in.PickValueInArray(kColumns)) : name_text(in);
    if (rule.column.empty() || rule.column.find(':') != std::string::npos) rule.column = "TITLE";
    rule.relation = std::string(in.PickValueInArray(kRelations));
    const bool metafield_column =
        rule.column == "PRODUCT_METAFIELD_DEFINITION" || rule.column == "VARIANT_METAFIELD_DEFINITION";
    if (metafield_column && in.ConsumeBool()) rule.metafield_key = name_text(in);
    if (rule.relation != "IS_SET" && rule.relation != "IS_NOT_SET") rule.condition = in.ConsumeRandomLengthString(40);
    set.rules.push_back(std::move(rule));
  }
  const std::string written = velmorada::csv::serialize_rule_set(set);
  auto read = velmorada::csv::parse_rule_set(written);
  if (!read) fail("the writer's text is refused", written);
  if (*read != set) fail("the writer's text reads as other rules", written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the way; the seeds are cells, read as they are by an even first byte.
  if (data[0] % 2 == 0) {
    read_back(std::string_view(reinterpret_cast<const char*>(data), size));
  } else {
    FuzzedDataProvider in(data + 1, size - 1);
    write_then_read(in);
  }
  return 0;
}
