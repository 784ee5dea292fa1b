/*
 * Builds the import plan for a whole collections CSV. Once the columns are classified,
 * CollectionPlanner takes the rows in file order, sends each down the delete or the upsert path,
 * and appends a JSON line to the text of the matching mutation. Membership changes, warnings and
 * errors gather beside those texts. Store data read beforehand is used to leave out images that
 * are already there and to work out which products to add or remove. At the end the texts become
 * the plan's three parts.
 */
#include "import_plan/collection_plan.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "import_plan/collection_input.hpp"
#include "import_plan/jsonl.hpp"
#include "import_plan/limits.hpp"
#include "import_plan/media.hpp"
#include "import_plan/mutations.hpp"
#include "import_plan/row_commands.hpp"
#include "import_plan/row_fingerprint.hpp"
#include "log/log.hpp"
#include "wire/quoted.hpp"

namespace velmorada::import_plan {
namespace {

using import_plan::append_line;
using import_plan::cell;
using import_plan::make_part;
using import_plan::ParsedCommand;
using import_plan::RowCommand;

constexpr const char* kTarget = "velmorada_lib::commands::collection_import_plan";
constexpr std::string_view kCollectionGidPrefix = "gid://shopify/Collection/";
// These serve only the notice about emptied cells; which fields are sent is decided by
// CollectionColumns.
constexpr std::string_view kValueColumns[] = {"title",     "handle",         "descriptionHtml",
                                              "sortOrder", "templateSuffix", "imageSrc",
                                              "imageAlt",  "seoTitle",       "seoDescription"};

// The columns whose cells become fields of the collection: an empty one leaves the store's value.
std::vector<std::size_t> value_columns(const import_plan::Headers& headers) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < headers.size(); ++i)
    if (std::find(std::begin(kValueColumns), std::end(kValueColumns), headers[i]) != std::end(kValueColumns) ||
        headers[i].starts_with("metafields."))
      out.push_back(i);
  return out;
}

// Plans one file. It keeps references to the input and the columns, which must outlive it, and run
// moves the results out, so it may be called once.
class CollectionPlanner {
 public:
  CollectionPlanner(const CollectionPlanInput& in, const CollectionColumns& cols)
      : in_(in),
        cols_(cols),
        labels_(import_plan::LabelResolver::from_rows(in.labels)),
        handles_(handle_resolver(in.product_handles)),
        product_defs_(definition_ids(in.product_defs)),
        variant_defs_(definition_ids(in.variant_defs)),
        ctx_{
            cols_,  labels_.empty() ? nullptr : &labels_, handles_ ? &*handles_ : nullptr, product_defs_, variant_defs_,
            in.rows},
        fingerprint_(in.headers, cols_.hashed, {&cols_.metafields}, std::nullopt),
        store_filled_(in.store_filled),
        value_columns_(value_columns(in.headers)) {
    // The map points into the caller's list, and the last entry for an id wins. With no list it
    // stays empty, and plan_membership then leaves existing collections' products alone with a
    // warning.
    if (in.store_members)
      for (const auto& m : *in.store_members) store_members_[m.collection_id] = &m;
  }

  CollectionImportPlan run() {
    for (std::size_t i = 0; i < in_.rows.size(); ++i) plan_row(i, in_.rows[i]);
    plan_.create = make_part(std::move(create_), import_plan::kCollectionCreateMutation, plan_.create_count);
    plan_.update = make_part(std::move(update_), import_plan::kCollectionUpdateMutation, plan_.update_count);
    plan_.delete_ = make_part(std::move(delete_), import_plan::kCollectionDeleteMutation, plan_.delete_count);
    // Warnings, notices and membership went straight into plan_ while the rows were read; these
    // two were gathered in issues_, which the cell helpers write to.
    plan_.unknown_metafields.assign(issues_.unknown_metafields.begin(), issues_.unknown_metafields.end());
    plan_.coercion_errors = std::move(issues_.coercion_errors);
    return std::move(plan_);
  }

 private:
  void plan_row(std::size_t i, const import_plan::Row& row) {
    // A row too short to have a TYPE cell and a row of another type are both counted without a
    // message.
    if (row.size() <= cols_.type_meta || cell(row, cols_.type_meta) != "COLLECTION") {
      ++plan_.skipped_rows;
      return;
    }
    ParsedCommand cmd = import_plan::parse_command(import_plan::raw_cell(row, cols_.command));
    std::string_view id = cell(row, cols_.id);
    // An unknown command is reported and also counted in skipped_rows. A row refused later, in
    // plan_delete or plan_upsert, leaves its message without raising that count.
    switch (cmd.kind) {
      case RowCommand::Unknown:
        issues_.coercion_errors.push_back(
            fmt::format("unknown COMMAND {} (expected CREATE/UPDATE/DELETE); row skipped", wire::quoted(cmd.text)));
        ++plan_.skipped_rows;
        return;
      case RowCommand::Delete: plan_delete(i, id); return;
      case RowCommand::Create:
      case RowCommand::Update: plan_upsert(i, row, cmd.kind, id); return;
    }
  }

  void plan_delete(std::size_t i, std::string_view id) {
    // The id is all a delete line carries, so a row without a collection gid is refused before
    // anything is written.
    if (!id.starts_with(kCollectionGidPrefix)) {
      issues_.coercion_errors.push_back(
          fmt::format("DELETE: collection row needs a Collection GID in id (got {}); skipped",
                      wire::quoted(id.empty() ? std::string_view("<empty>") : id)));
      return;
    }
    append_line(delete_, SortedJson{{"input", SortedJson{{"id", id}}}});
    ++plan_.delete_count;
    plan_.acted_row_indices.push_back(i);
  }

  bool unchanged(const import_plan::Row& row, RowCommand kind) const {
    // Only a row with the Update command can be passed over as unchanged; a Create row, or one
    // without a HASH cell, is planned in full.
    if (!cols_.hash || kind != RowCommand::Update || row.size() <= *cols_.hash) return false;
    return fingerprint_.matches(row, cell(row, *cols_.hash));
  }

  void plan_upsert(std::size_t i, const import_plan::Row& row, RowCommand kind, std::string_view id) {
    // An empty id makes a new collection even when the command is UPDATE.
    const bool creates = kind == RowCommand::Create || id.empty();
    if (unchanged(row, kind)) {
      ++plan_.skipped_unchanged_rows;
      return;
    }
    auto build = build_collection_input(ctx_, row, creates, {issues_, plan_.guard_warnings});
    if (!build) return;
    // A row that creates is not compared with the store, even if its id cell is filled.
    const import_plan::StoreMembers* store = creates ? nullptr : store_entry(id);
    if (store) keep_store_image(*store, build->input);
    if (build->members) {
      // This reads the handle from the input, so it must run before the line below moves the input
      // away. A false result drops the row before any create line is written.
      if (creates && !plan_follow_on_members(row, build->input, *build->members)) return;
      if (!creates) plan_membership(row, id, *build->members);
      // Only the members changed: the membership calls are the whole change.
      if (store && only_members_changed(row, *store)) return;
    }
    append_line(creates ? create_ : update_, SortedJson{{"input", std::move(build->input)}});
    ++(creates ? plan_.create_count : plan_.update_count);
    plan_.acted_row_indices.push_back(i);
    if (!creates) {
      // An empty cell sends nothing, so the store keeps that value; the plan says so.
      auto emptied = emptied_columns(in_.headers, row, value_columns_, store_filled_, id);
      if (!emptied.empty())
        plan_.notices.push_back(emptied_cells_notice({emptied_cells_entry(emptied, row_label(row))}));
    }
  }

  // Null means either that the store was not read or that it returned no entry for this id.
  const import_plan::StoreMembers* store_entry(std::string_view id) const {
    auto it = store_members_.find(std::string(id));
    return it == store_members_.end() ? nullptr : it->second;
  }

  // An image cell naming the collection's current image (and an alt cell that is empty or its alt
  // text) is not sent: collectionUpdate would fetch the file again as a new image.
  static void keep_store_image(const import_plan::StoreMembers& store, SortedJson& input) {
    auto image = input.find("image");
    if (image == input.end() || !store.image_src) return;
    // The input builder sets `src` as a string whenever it adds an image, so this reference is
    // there to take.
    const std::string& src = (*image)["src"].get_ref<const std::string&>();
    auto alt = image->find("altText");
    // Query strings and fragments may differ: "a.jpg?v=1" and "a.jpg?v=2" count as the same image.
    if (!same_image(src, *store.image_src)) return;
    // A new alt text sends the image again, source included. An absent alt cell does not count as
    // a change.
    if (alt != image->end() && (!store.image_alt || alt->get_ref<const std::string&>() != *store.image_alt)) return;
    input.erase(image);
  }

  // Whether the row differs from what the export wrote in its "products" cell alone: its fingerprint
  // matches once that cell reads as the export wrote the store's members (their handles in order,
  // comma-separated). When the store's members changed since the export this cannot be told, and
  // the row's fields are sent as they are.
  bool only_members_changed(const import_plan::Row& row, const import_plan::StoreMembers& store) const {
    // The test needs the recorded fingerprint, the cell to replace and the store's handles;
    // lacking any of them, the row is treated as changed.
    if (!cols_.hash || !cols_.products || !store.product_handles) return false;
    std::string_view expected = cell(row, *cols_.hash);
    if (expected.empty()) return false;
    std::string members;
    for (std::size_t i = 0; i < store.product_handles->size(); ++i) {
      if (i) members += ',';
      members += (*store.product_handles)[i];
    }
    // Say the store holds red-hat and blue-hat and the cell reads "red-hat,green-hat". The copy
    // gets "red-hat,blue-hat", and if its fingerprint then matches, no other hashed cell was
    // edited. A short row is padded first so that the cell exists.
    import_plan::Row as_exported = row;
    if (as_exported.size() <= *cols_.products) as_exported.resize(*cols_.products + 1);
    as_exported[*cols_.products] = members;
    return fingerprint_.matches(as_exported, expected);
  }

  // A created collection gets its first members with collectionCreate; the rest are added once it
  // exists, found by its handle. False when the row cannot be planned.
  bool plan_follow_on_members(const import_plan::Row& row, const SortedJson& input, const MemberList& members) {
    // Up to the limit everything fits in the create call, so no handle is needed.
    if (members.gids.size() <= import_plan::kInputListLimit) return true;
    auto handle = input.find("handle");
    if (handle == input.end()) {
      issues_.coercion_errors.push_back(fmt::format(
          "collection {}: {} products are more than collectionCreate takes ({}); the rest are added after it is "
          "created, which needs its `handle` — fill in the handle; collection skipped",
          row_label(row), members.gids.size(), import_plan::kInputListLimit));
      return false;
    }
    import_plan::MembershipChange change;
    change.handle = handle->get<std::string>();
    // This starts exactly where the input builder stopped, so both must use the same limit: with
    // 300 gids, the last 50 are queued here.
    change.add.assign(members.gids.begin() + import_plan::kInputListLimit, members.gids.end());
    plan_.membership.push_back(std::move(change));
    return true;
  }

  // An existing collection's membership: the products the row names against those the store held
  // when the plan was built.
  void plan_membership(const import_plan::Row& row, std::string_view id, const MemberList& members) {
    // Returns nothing, so `return skip(...)` records the warning and leaves plan_membership in one
    // statement.
    auto skip = [&](std::string_view why) {
      plan_.guard_warnings.push_back(fmt::format("collection {}: membership not changed — {}.", row_label(row), why));
    };
    // This check comes first because a product whose handle did not resolve would look absent from
    // the row and be removed.
    if (!members.complete)
      return skip("a product handle did not resolve, so the row does not say which products belong");
    if (!id.starts_with(kCollectionGidPrefix)) return skip("the row has no Collection GID in id");
    auto it = store_members_.find(std::string(id));
    if (it == store_members_.end()) return skip("its products were not read from the store when the plan was built");
    // Missing product ids differ from an empty list: the first stops here, the second means that
    // each product the row names is added.
    if (!it->second->product_ids) return skip("the store has no collection with this id");
    const auto& current = *it->second->product_ids;
    // The sets hold views into the two lists and serve for lookups only, so additions keep the
    // cell's order and removals the store's.
    std::unordered_set<std::string_view> held(current.begin(), current.end());
    std::unordered_set<std::string_view> wanted(members.gids.begin(), members.gids.end());
    import_plan::MembershipChange change;
    change.id = std::string(id);
    // If the store holds A and B and the row names B and C, C is added and A removed.
    for (const auto& g : members.gids)
      if (!held.contains(g)) change.add.push_back(g);
    for (const auto& g : current)
      if (!wanted.contains(g)) change.remove.push_back(g);
    // The list is complete here, so the cell named no products at all. The warning does not stop
    // the removal: with 12 products held, all 12 are in `change.remove`.
    if (members.gids.empty() && !current.empty())
      plan_.guard_warnings.push_back(fmt::format(
          "collection {}: CUSTOM with no resolvable products — all {} of its products in the store will be removed "
          "from it. Re-export with all products if unintended.",
          row_label(row), current.size()));
    // The same products in another order give two empty lists, and no change is queued.
    if (!change.add.empty() || !change.remove.empty()) plan_.membership.push_back(std::move(change));
  }

  const CollectionPlanInput& in_;
  const CollectionColumns& cols_;
  import_plan::LabelResolver labels_;
  std::optional<HandleResolver> handles_;
  DefinitionIds product_defs_;
  DefinitionIds variant_defs_;
  // Refers to the members above, so it must be declared after them; a copied planner's context
  // would still point into the original.
  CollectionContext ctx_;
  import_plan::RowFingerprintCheck fingerprint_;
  std::unordered_map<std::string, const import_plan::StoreMembers*> store_members_;
  StoreFilled store_filled_;
  std::vector<std::size_t> value_columns_;
  std::string create_, update_, delete_;
  PlanIssues issues_;
  CollectionImportPlan plan_;
};

}  // namespace

CollectionImportPlan build_collection_import_plan_core(const CollectionPlanInput& in) {
  log::SpanFields span("build_collection_import_plan",
                       {{"rows", std::to_string(in.rows.size())}, {"cols", std::to_string(in.headers.size())}});
  CollectionImportPlan plan;
  auto types = import_plan::metafield_type_map(in.collection_defs);
  if (auto cols = CollectionColumns::classify(in.headers, types)) {
    // The planner keeps a reference to `cols`, so it is built and run while `cols` is in scope.
    plan = CollectionPlanner(in, *cols).run();
  } else {
    // Without the meta columns the plan has no steps: each row counts as skipped and one warning
    // explains why.
    plan.skipped_rows = in.rows.size();
    plan.guard_warnings.emplace_back(kCollectionMetaColumnsMissing);
  }
  log::info(kTarget, "collection import plan built",
            {{"create", std::to_string(plan.create_count)},
             {"update", std::to_string(plan.update_count)},
             {"delete", std::to_string(plan.delete_count)},
             {"skipped", std::to_string(plan.skipped_rows)}});
  return plan;
}

}  // namespace velmorada::import_plan
