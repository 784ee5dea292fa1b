/*
 * Turns one collection record into one CSV row. The recorded header names are first resolved into
 * columns, each with a kind that says where its cell comes from; for each record, flush_collection
 * then builds the cells in that order, optionally hashes them, and writes the assembled record.
 * Cells are views into the record, into string literals or into the sink's scratch strings, so the
 * record and the scratch must stay untouched until the row is assembled. The sink also carries the
 * cell and kind lists and the fingerprint from row to row.
 */
#include "download/collection_rows.hpp"

#include "csv/export_columns.hpp"
#include "csv/export_layout.hpp"
#include "csv/row_hash.hpp"

namespace velmorada::download {
namespace {

using Kind = CollectionColumn::Kind;

std::string_view string_or_empty(const JValue* v) { return v && v->is_string() ? v->string() : std::string_view{}; }

std::string_view nested_string(const JValue& record, std::string_view outer, std::string_view inner) {
  const JValue* o = record.find(outer);
  return o ? string_or_empty(o->find(inner)) : std::string_view{};
}

// A "ruleSet" that is absent or null means a custom collection; an empty object still counts as
// smart.
bool is_smart(const JValue& record) {
  const JValue* rs = record.find("ruleSet");
  return rs && !rs->is_null();
}

// Joins the handles with commas, so "a" and "b" give "a,b". The `any` flag, not the text's length,
// decides on the comma, so an empty first handle still keeps its place.
std::string_view member_handles(const Record& record, RowSink& sink) {
  std::string& out = sink.scratch.next();
  bool any = false;
  auto add = [&](std::string_view h) {
    if (any) out += ',';
    out.append(h);
    any = true;
  };
  if (const auto* members = record.group("Product")) {
    for (const JValue* m : *members) {
      std::string_view h;
      if (m->string_member("handle", h)) add(h);
    }
  }
  // The nested "products" edges are read only if no child record gave a handle, so the two sources
  // are never mixed.
  if (!any) {
    const JValue* products = record.value().find("products");
    const JValue* edges = products ? products->find("edges") : nullptr;
    if (edges && edges->is_array()) {
      for (const JValue& edge : edges->array()) {
        const JValue* node = edge.find("node");
        std::string_view h;
        if (node && node->string_member("handle", h)) add(h);
      }
    }
  }
  return out;
}

// How the row fingerprint reads a column's cell: a metafield's by its type; every other collection
// column is text.
csv::CellKind cell_kind(const JValue& record, const CollectionColumn& column) {
  if (column.kind != Kind::Metafield) return csv::CellKind::Text;
  // The type comes from the record itself, so one column's kind can differ between rows; a missing
  // metafield or type counts as text.
  const JValue* mf = record.find(column.key);
  const JValue* type = mf ? mf->find("type") : nullptr;
  return type && type->is_string() ? csv::metafield_cell_kind(type->string()) : csv::CellKind::Text;
}

}  // namespace

std::vector<CollectionColumn> collection_columns(const std::vector<std::string>& names) {
  std::vector<CollectionColumn> out;
  // The same alias assignment as the collection export query, walked over the same columns.
  csv::MetafieldAliases aliases;
  for (const auto& name : names) {
    // A name that matches nothing below stays Empty instead of being dropped, so the cells keep
    // lining up with the recorded headers.
    CollectionColumn c{name, Kind::Empty, {}};
    if (name == "type") c.kind = Kind::Type;
    else if (name == "title" || name == "handle" || name == "sortOrder" || name == "templateSuffix" ||
             name == "descriptionHtml") {
      c.kind = Kind::Field;
      c.key = name;
    } else if (name == "imageSrc") c.kind = Kind::ImageSrc;
    else if (name == "imageAlt") c.kind = Kind::ImageAlt;
    else if (name == "seoTitle") c.kind = Kind::SeoTitle;
    else if (name == "seoDescription") c.kind = Kind::SeoDescription;
    else if (name == "rules") c.kind = Kind::Rules;
    else if (name == "products") c.kind = Kind::Products;
    else if (auto mf = csv::split_metafield_column(name, csv::kProductMetafieldPrefix)) {
      c.kind = Kind::Metafield;
      c.key = aliases.alias_for(mf->first, mf->second);
    }
    out.push_back(std::move(c));
  }
  return out;
}

csv::RuleSet rule_set_of(const JValue& rs) {
  csv::RuleSet set;
  const JValue* disjunctive = rs.find("appliedDisjunctively");
  set.applied_disjunctively = disjunctive && disjunctive->is_true();
  const JValue* rules = rs.find("rules");
  // A rule set without a rules array keeps its disjunctive flag and has no rules.
  if (!rules || !rules->is_array()) return set;
  for (const JValue& r : rules->array()) {
    csv::Rule rule;
    rule.column = std::string(string_or_empty(r.find("column")));
    rule.relation = std::string(string_or_empty(r.find("relation")));
    rule.condition = std::string(string_or_empty(r.find("condition")));
    const JValue* cond = r.find("conditionObject");
    const JValue* def = cond ? cond->find("metafieldDefinition") : nullptr;
    std::string_view ns, key;
    // Both halves are required: "custom" and "season" give "custom.season", while one alone leaves
    // the key unset.
    if (def && def->string_member("namespace", ns) && def->string_member("key", key))
      rule.metafield_key = std::string(ns) + "." + std::string(key);
    set.rules.push_back(std::move(rule));
  }
  return set;
}

std::string_view collection_cell(const Record& record, const CollectionColumn& column, RowSink& sink) {
  const JValue& c = record.value();
  switch (column.kind) {
    case Kind::Type: return is_smart(c) ? "SMART" : "CUSTOM";
    case Kind::Field: return string_or_empty(c.find(column.key));
    case Kind::ImageSrc: return nested_string(c, "image", "url");
    case Kind::ImageAlt: return nested_string(c, "image", "altText");
    case Kind::SeoTitle: return nested_string(c, "seo", "title");
    case Kind::SeoDescription: return nested_string(c, "seo", "description");
    case Kind::Rules: {
      if (!is_smart(c)) return {};
      std::string& out = sink.scratch.next();
      // The dereference relies on the is_smart check above, which has already found a non-null
      // "ruleSet".
      out = csv::serialize_rule_set(rule_set_of(*c.find("ruleSet")));
      return out;
    }
    // A smart collection's cell stays empty even when the record lists members.
    case Kind::Products: return is_smart(c) ? std::string_view{} : member_handles(record, sink);
    case Kind::Metafield: {
      const JValue* mf = c.find(column.key);
      const JValue* value = mf ? mf->find("value") : nullptr;
      std::string_view cell = value ? cell_text(*value, sink.scratch) : std::string_view{};
      return sink.labels->apply(cell, sink.scratch);
    }
    case Kind::Empty: return {};
  }
  return {};
}

RowsResult flush_collection(const Record& record, const std::vector<CollectionColumn>& columns, RowSink& sink) {
  // Reset before the first cell is built and not again in this row, since cells may point into the
  // scratch.
  sink.scratch.reset();
  sink.cells.clear();
  for (const auto& col : columns) sink.cells.push_back(collection_cell(record, col, sink));
  std::string_view id;
  record.value().string_member("id", id);
  char hash[csv::kRowHashV2Size];
  if (sink.include_hash) {
    // Built from the columns of the first hashed row and then kept, so one sink must serve a
    // single column list.
    if (!sink.fingerprint) {
      std::vector<std::string> names;
      for (const auto& col : columns) names.push_back(col.name);
      sink.fingerprint.emplace(std::move(names));
    }
    sink.kinds.clear();
    for (const auto& col : columns) sink.kinds.push_back(cell_kind(record.value(), col));
    // Cells and kinds are parallel to the names by position. A failed hash returns before anything
    // of this row is written.
    if (!sink.fingerprint->hash_into(sink.cells, sink.kinds, hash))
      return std::unexpected(AppError(std::string(csv::kRowHashUnavailableText)));
  }
  csv::assemble_record(
      sink.record, sink.cells, "COLLECTION", {}, id,
      sink.include_hash ? std::optional<std::string_view>(std::string_view(hash, sizeof hash)) : std::nullopt);
  if (auto w = sink.writer->write_record(sink.record); !w)
    return std::unexpected(std::move(w.error()).wrap("write collection row"));
  return 1;
}

}  // namespace velmorada::download
