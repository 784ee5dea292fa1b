/*
 * Reads the metafield definitions of one owner type from a store, page after page, and returns
 * them as one list. Each answer is read through a chain of record specs, from the data object down
 * to the type name, into local structs that are then moved into the shared record type. The three
 * commands differ only in the owner type they pass to run, which reads the arguments, calls the
 * fetch and writes the JSON. A failed page fails the whole fetch, so a list cut short by an error
 * is never returned.
 */
#include "commands/metafields.hpp"

#include <optional>
#include <string>

#include "log/log.hpp"

namespace velmorada::commands::metafields {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::commands::metafields";

// The answer's records. These names are local: the product search has its own, different ones.
struct MetafieldType {
  std::string name;
};
struct MetafieldNode {
  std::string id;
  // The trailing underscore is needed because namespace is a C++ keyword; on the wire the member
  // is plain "namespace".
  std::string namespace_;
  std::string key;
  std::string name;
  // Stays empty when a definition has no description, which keeps that apart from an empty text.
  std::optional<std::string> description;
  MetafieldType type;
};
struct MetafieldEdge {
  MetafieldNode node;
};
struct PageInfo {
  bool has_next_page = false;
  // Empty when the page names no cursor, which ends the paging even if has_next_page is true.
  std::optional<std::string> end_cursor;
};
struct MetafieldEdges {
  std::vector<MetafieldEdge> edges;
  PageInfo page_info;
};
struct MetafieldDefsData {
  MetafieldEdges metafield_definitions;
};

const wire::RecordSpec<MetafieldType>& type_spec() {
  // Built once on first use and then shared; as a function-local static its initialisation is
  // thread-safe. The other specs follow the same pattern, and since each outer spec calls the
  // inner one's function, the inner spec exists before its reader is taken.
  static const auto spec =
      wire::RecordSpec<MetafieldType>("MetafieldType").required("name", &MetafieldType::name, wire::read_string);
  return spec;
}

const wire::RecordSpec<MetafieldNode>& node_spec() {
  static const auto spec = wire::RecordSpec<MetafieldNode>("MetafieldNode")
                               .required("id", &MetafieldNode::id, wire::read_string)
                               .required("namespace", &MetafieldNode::namespace_, wire::read_string)
                               .required("key", &MetafieldNode::key, wire::read_string)
                               .required("name", &MetafieldNode::name, wire::read_string)
                               .optional("description", &MetafieldNode::description, wire::read_string)
                               .required("type", &MetafieldNode::type, type_spec().reader());
  return spec;
}

const wire::RecordSpec<MetafieldEdge>& edge_spec() {
  static const auto spec =
      wire::RecordSpec<MetafieldEdge>("MetafieldEdge").required("node", &MetafieldEdge::node, node_spec().reader());
  return spec;
}

const wire::RecordSpec<PageInfo>& page_info_spec() {
  // Only hasNextPage is required here, so a page without an end cursor can still be read.
  static const auto spec = wire::RecordSpec<PageInfo>("PageInfo")
                               .required("hasNextPage", &PageInfo::has_next_page, wire::read_bool)
                               .optional("endCursor", &PageInfo::end_cursor, wire::read_string);
  return spec;
}

const wire::RecordSpec<MetafieldEdges>& edges_spec() {
  static const auto spec = wire::RecordSpec<MetafieldEdges>("MetafieldEdges")
                               .required("edges", &MetafieldEdges::edges,
                                         [](const Json& v) { return wire::read_list(v, edge_spec().reader()); })
                               .required("pageInfo", &MetafieldEdges::page_info, page_info_spec().reader());
  return spec;
}

const wire::RecordSpec<MetafieldDefsData>& data_spec() {
  static const auto spec =
      wire::RecordSpec<MetafieldDefsData>("MetafieldDefsData")
          .required("metafieldDefinitions", &MetafieldDefsData::metafield_definitions, edges_spec().reader());
  return spec;
}

records::MetafieldDefinition to_definition(MetafieldNode&& n) {
  // The values are matched to the record's fields by position, so their order must follow that of
  // records::MetafieldDefinition. The nested type is flattened to its name.
  return {std::move(n.id),   std::move(n.namespace_),  std::move(n.key),
          std::move(n.name), std::move(n.description), std::move(n.type.name)};
}

// Shared body of the three commands; owner_type goes into the request as it stands and is not
// checked here.
Result<Json> run(const args::Args& args, std::string_view owner_type) {
  auto read = args::read_all(args.text("domain"), args.text("token"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [domain, token] = std::move(*read);
  auto defs = fetch_metafield_definitions(domain, std::move(token), owner_type);
  if (!defs) return std::unexpected(defs.error());
  return wire::to_json(*defs);
}

}  // namespace

Result<std::vector<records::MetafieldDefinition>> fetch_metafield_definitions(std::string_view domain,
                                                                              std::string token,
                                                                              std::string_view owner_type) {
  auto client = graphql::ShopifyClient::from_raw_domain(domain, std::move(token));
  if (!client) return std::unexpected(error::from(client.error()));

  std::vector<records::MetafieldDefinition> out;
  std::optional<std::string> cursor;
  // Remembers the cursors already followed, so that an answer repeating one cannot keep the loop
  // running forever.
  graphql::PageCursors followed;
  do {
    Json variables = Json::object();
    variables["owner"] = std::string(owner_type);
    // The first request sends an explicit null cursor, which asks for the first page.
    variables["cursor"] = cursor ? Json(*cursor) : Json(nullptr);
    auto page =
        graphql::post_admin_graphql<MetafieldDefsData>(*client, kMetafieldDefsQuery, variables, data_spec().reader());
    if (!page) return std::unexpected(error::from(page.error()));
    auto& conn = page->metafield_definitions;
    // Edges are appended in answer order across pages; their texts are moved out, so the page's
    // edges must not be read after this.
    for (auto& edge : conn.edges) out.push_back(to_definition(std::move(edge.node)));
    // A page that claims more but names no cursor cannot be followed; what was read stands.
    cursor = conn.page_info.has_next_page ? std::move(conn.page_info.end_cursor) : std::nullopt;
    // A repeated cursor is an error and drops the definitions read so far, unlike the missing
    // cursor above, which ends the loop with success.
    if (cursor && !followed.first_time(*cursor)) return fail(std::string(graphql::kRepeatedCursorText));
  } while (cursor);

  log::info(kTarget, "fetched metafield definitions",
            {{"owner", log::quoted(owner_type)}, {"count", std::to_string(out.size())}});
  return out;
}

Result<Json> get_product_metafield_definitions(const args::Args& args, app::App&) { return run(args, "PRODUCT"); }
Result<Json> get_variant_metafield_definitions(const args::Args& args, app::App&) {
  return run(args, "PRODUCTVARIANT");
}
Result<Json> get_collection_metafield_definitions(const args::Args& args, app::App&) { return run(args, "COLLECTION"); }

}  // namespace velmorada::commands::metafields
