/*
 * Reads which products collections hold and applies a list of membership changes, one store call
 * after another. The two commands treat failure differently. Reading stops at the first collection
 * that cannot be read and returns only an error, while applying goes on past a failed or refused
 * call and collects its message beside the running counts. Both open a ShopifyClient from the raw
 * domain and token before any call is made.
 */
#include "commands/collection_membership.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "graphql/answer.hpp"
#include "import_plan/limits.hpp"
#include "log/log.hpp"
#include "wire/json_write.hpp"

namespace velmorada::commands::collection_membership {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::commands::collection_membership";

using graphql::array_member;
using graphql::member;
using graphql::text_member;

// Keeps the cause and wraps it in a sentence naming the collection, so each way a read can fail
// reports which id it was working on.
AppError read_failed(const std::string& id, std::string cause) {
  return AppError(std::move(cause))
      .wrap(fmt::format("Could not read the products of collection {}", wire::json_quoted(id)));
}

// Follows the page cursor until there is no next page, adding each page to one record. The four
// optional fields start out unset, and a null collection on the first page returns them that way,
// which is how a missing collection differs from an empty one.
Result<import_plan::StoreMembers> read_one(const graphql::ShopifyClient& client, const std::string& id) {
  import_plan::StoreMembers out{id, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  std::optional<std::string> cursor;
  do {
    auto data = client.query(kCollectionMembersQuery, Json{{"id", id}, {"after", graphql::cursor_value(cursor)}});
    if (!data) return std::unexpected(read_failed(id, data.error().display()));
    const Json* collection = member(*data, "collection");
    // An absent `collection` member is a malformed answer and an error, whereas a null one is a
    // proper reply.
    if (!collection) return std::unexpected(read_failed(id, "the answer held no collection member"));
    if (collection->is_null()) return out;  // the store has no such collection
    const Json* products = member(*collection, "products");
    const Json* nodes = products ? array_member(*products, "nodes") : nullptr;
    if (!nodes) return std::unexpected(read_failed(id, "the answer held no product list"));
    // Runs for the first page only, since the lists are set from then on. Creating them before any
    // node is read gives a collection without products two empty lists instead of unset ones. The
    // image is the same on each page, so it is taken once.
    if (!out.product_ids) {
      out.product_ids.emplace();
      out.product_handles.emplace();
      if (const Json* image = member(*collection, "image")) {
        if (const std::string* url = text_member(*image, "url")) out.image_src = *url;
        if (const std::string* alt = text_member(*image, "altText")) out.image_alt = *alt;
      }
    }
    for (const auto& node : *nodes) {
      const std::string* pid = text_member(node, "id");
      // A node without an id is left out of both lists. One without a handle still adds an empty
      // string, because entry n of product_handles must belong to entry n of product_ids.
      if (!pid) continue;
      out.product_ids->push_back(*pid);
      const std::string* handle = text_member(node, "handle");
      out.product_handles->push_back(handle ? *handle : std::string());
    }
    // `products` points into this round's `data`, so the cursor has to be taken here and kept in a
    // variable declared outside the loop.
    cursor = graphql::next_page_cursor(*products);
  } while (cursor);
  return out;
}

// One call per at most 250 products; `count` grows by the products of each accepted call.
void run_calls(const graphql::ShopifyClient& client, std::string_view mutation, std::string_view root,
               const std::string& id, const std::vector<std::string>& products, std::uint64_t& count,
               std::vector<std::string>& errors) {
  // With a limit of 250, 600 products go out as the ranges 0-250, 250-500 and 500-600. An empty
  // list makes no call at all.
  for (std::size_t start = 0; start < products.size(); start += import_plan::kInputListLimit) {
    std::size_t end = std::min(products.size(), start + import_plan::kInputListLimit);
    std::vector<std::string> chunk(products.begin() + static_cast<std::ptrdiff_t>(start),
                                   products.begin() + static_cast<std::ptrdiff_t>(end));
    auto data = client.query(mutation, Json{{"id", id}, {"productIds", chunk}});
    if (!data) {
      errors.push_back(fmt::format("{} {}: {}", root, id, data.error().display()));
      // Only this chunk is given up. Later chunks are still sent, so one message stands for up to
      // a full chunk of products that were not counted.
      continue;
    }
    const Json* payload = member(*data, root);
    if (!payload || !payload->is_object()) {
      errors.push_back(fmt::format("{} {}: the answer held no {} member", root, id, root));
      continue;
    }
    // A call can succeed as a request and still be refused through its user errors, so the payload
    // is checked before the chunk is counted. An empty error text counts as no refusal.
    if (std::string refused = graphql::user_error_text(*payload).value_or(""); !refused.empty()) {
      errors.push_back(fmt::format("{} {}: {}", root, id, refused));
      continue;
    }
    count += chunk.size();
  }
}

// The gid of a collection the plan created, found by its handle.
std::optional<std::string> created_collection_id(const graphql::ShopifyClient& client, const std::string& handle,
                                                 std::vector<std::string>& errors) {
  // A failed lookup and a handle without a match both add a message to `errors` and return
  // nothing, so the caller need not report them again.
  auto data = client.query(kCollectionByHandleQuery, Json{{"handle", handle}});
  if (!data) {
    errors.push_back(fmt::format("collection {}: {}", wire::json_quoted(handle), data.error().display()));
    return std::nullopt;
  }
  const Json* c = member(*data, "collectionByIdentifier");
  const std::string* id = c ? text_member(*c, "id") : nullptr;
  if (!id) {
    errors.push_back(fmt::format("collection {}: not found in the store, so its remaining products were not added",
                                 wire::json_quoted(handle)));
    return std::nullopt;
  }
  return *id;
}

}  // namespace

Result<std::vector<import_plan::StoreMembers>> read_members(const graphql::ShopifyClient& client,
                                                            const std::vector<std::string>& collection_ids) {
  std::vector<import_plan::StoreMembers> out;
  out.reserve(collection_ids.size());
  for (const auto& id : collection_ids) {
    auto m = read_one(client, id);
    // Results gathered for earlier ids are dropped here: the caller gets either one entry for each
    // id or an error.
    if (!m) return std::unexpected(m.error());
    out.push_back(std::move(*m));
  }
  return out;
}

Result<Json> read_collection_members(const args::Args& args, app::App&) {
  auto read = args::read_all(args.text("domain"), args.text("token"), args.text_list("collectionIds"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [domain, token, ids] = std::move(*read);
  log::SpanFields span("read_collection_members", {{"count", std::to_string(ids.size())}});
  auto client = graphql::ShopifyClient::from_raw_domain(domain, std::move(token));
  if (!client) return std::unexpected(error::from(client.error()));
  auto members = read_members(*client, ids);
  if (!members) return std::unexpected(members.error());
  return wire::to_json(*members);
}

Result<Json> apply_collection_membership(const args::Args& args, app::App&) {
  // The lambda turns the JSON list into MembershipChange records, so an entry that cannot be read
  // ends the command before the store has been changed.
  auto read = args::read_all(args.text("domain"), args.text("token"), args.get("membership", [](const Json& v) {
    return wire::read_list(v, wire::reader<import_plan::MembershipChange>());
  }));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [domain, token, changes] = std::move(*read);
  log::SpanFields span("apply_collection_membership", {{"collections", std::to_string(changes.size())}});
  auto client = graphql::ShopifyClient::from_raw_domain(domain, std::move(token));
  if (!client) return std::unexpected(error::from(client.error()));
  // Shared by all changes: the calls below add to its counts and errors by reference.
  MembershipApplyResult applied;
  for (const auto& change : changes) {
    std::optional<std::string> id = change.id;
    // An id in the change wins, and the handle is looked up only without one. The lookup has then
    // recorded its own message, so the text below is added only when the change has neither.
    if (!id && change.handle) id = created_collection_id(*client, *change.handle, applied.errors);
    if (!id) {
      if (!change.handle) applied.errors.emplace_back("a membership change names no collection");
      continue;
    }
    // Failed removes do not hold back the adds that follow, as run_calls reports through `errors`
    // and returns nothing.
    run_calls(*client, kRemoveProductsMutation, "collectionRemoveProducts", *id, change.remove, applied.removed,
              applied.errors);
    run_calls(*client, kAddProductsMutation, "collectionAddProductsV2", *id, change.add, applied.added, applied.errors);
  }
  log::info(kTarget, "collection membership applied",
            {{"added", std::to_string(applied.added)},
             {"removed", std::to_string(applied.removed)},
             {"errors", std::to_string(applied.errors.size())}});
  // Refused or failed calls still end in a successful result, so a caller has to look at `errors`
  // to learn whether every change went through.
  return wire::to_json(applied);
}

}  // namespace velmorada::commands::collection_membership
