/*
 * Keeps products and collections in vectors searched from the front, and answers the fake's root
 * fields from them through handlers that serve() registers. One non-recursive mutex guards both
 * vectors and the counter for new media ids; find, media_node and collection_node take no lock and
 * count on their caller holding it. A bulk mutation is applied inside its own handler, line by
 * line through apply_product_set, before the reply is returned, so a later `nodes` lookup shows
 * the new media.
 */
#include "fake/store_catalogue.hpp"

#include <algorithm>
#include <sstream>

namespace velmorada::testing {
namespace {

Json optional_text(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

}  // namespace

void StoreCatalogue::add_product(const std::string& id, std::vector<Media> media) {
  std::lock_guard lock(mutex_);
  products_.push_back({id, std::move(media)});
}

void StoreCatalogue::add_collection(Collection collection) {
  std::lock_guard lock(mutex_);
  collections_.push_back(std::move(collection));
}

// Returns a copy, so a test can hold the list while an import replaces it. An unknown product and
// one without media both give an empty list.
std::vector<StoreCatalogue::Media> StoreCatalogue::media(const std::string& product_id) const {
  std::lock_guard lock(mutex_);
  for (const auto& p : products_)
    if (p.id == product_id) return p.media;
  return {};
}

// The pointer leads into products_, so it holds only while the caller keeps the lock: a later
// add_product may move the elements.
StoreCatalogue::Product* StoreCatalogue::find(const std::string& id) {
  for (auto& p : products_)
    if (p.id == id) return &p;
  return nullptr;
}

// As the platform answers `... on Product { id media(first: 250) { pageInfo { hasNextPage } nodes
// { id mediaContentType ... on MediaImage { image { url altText } } } } }`: only an image carries
// `image`, null while it is processed.
Json StoreCatalogue::media_node(const Product& p) const {
  Json nodes = Json::array();
  for (const auto& m : p.media) {
    Json node = {{"id", m.id}, {"mediaContentType", m.content_type}};
    if (m.content_type == "IMAGE")
      node["image"] = m.url ? Json{{"url", *m.url}, {"altText", optional_text(m.alt)}} : Json(nullptr);
    nodes.push_back(std::move(node));
  }
  return {{"id", p.id}, {"media", {{"pageInfo", {{"hasNextPage", false}}}, {"nodes", nodes}}}};
}

// An unknown id gives null, which becomes the value of `collection` in the reply.
Json StoreCatalogue::collection_node(const std::string& id) const {
  for (const auto& c : collections_) {
    if (c.id != id) continue;
    Json nodes = Json::array();
    for (const auto& m : c.products) nodes.push_back({{"id", m.id}, {"handle", m.handle}});
    Json image = c.image_url ? Json{{"url", *c.image_url}, {"altText", optional_text(c.image_alt)}} : Json(nullptr);
    return {{"id", c.id},
            {"image", image},
            {"products", {{"pageInfo", {{"hasNextPage", false}, {"endCursor", nullptr}}}, {"nodes", nodes}}}};
  }
  return nullptr;
}

// The new list grows in `next` and replaces the old one only at the end, so a line refused halfway
// leaves the media as they were. The order of `files` becomes the order of the media.
std::vector<std::string> StoreCatalogue::apply_product_set(const Json& variables) {
  const Json* identifier = variables.contains("identifier") ? &variables["identifier"] : nullptr;
  if (!identifier || !identifier->contains("id")) return {"the catalogue finds products by id only"};
  std::lock_guard lock(mutex_);
  Product* product = find((*identifier)["id"].get<std::string>());
  if (!product) return {"Product does not exist"};
  const Json& input = variables["input"];
  // An absent `files` keeps the media, while an empty list passes through the loop and removes
  // them all.
  if (!input.contains("files")) return {};  // other fields change only when given
  std::vector<Media> next;
  for (const auto& file : input["files"]) {
    if (file.contains("id")) {
      const std::string id = file["id"];
      auto it = std::find_if(product->media.begin(), product->media.end(), [&](const Media& m) { return m.id == id; });
      if (it == product->media.end()) return {"File id " + id + " does not exist on the product"};
      Media kept = *it;
      if (file.contains("alt")) kept.alt = file["alt"].get<std::string>();
      next.push_back(std::move(kept));
      continue;
    }
    // A new media, processed again from its source: a new id and the store's own address for it.
    const unsigned n = ++next_media_;
    // The counter starts at 9000 and is raised before use, so the first created media is number
    // 9001. A refusal later in the line does not set it back.
    Media created{"gid://shopify/MediaImage/" + std::to_string(n), "IMAGE",
                  "https://cdn.shopify.test/files/" + std::to_string(n) + ".jpg?v=1", std::nullopt};
    if (file.contains("alt")) created.alt = file["alt"].get<std::string>();
    next.push_back(std::move(created));
  }
  product->media = std::move(next);
  return {};
}

// The handlers keep `this`, and one also keeps a reference to `fake`, so both objects must outlive
// the requests.
void StoreCatalogue::serve(FakeAdmin& fake) {
  fake.on("nodes", [this](const RecordedRequest& r) {
    std::lock_guard lock(mutex_);
    Json nodes = Json::array();
    for (const auto& id : r.variables["ids"]) {
      const Product* p = find(id.get<std::string>());
      // An unknown id leaves a null in its place, so the answer stays aligned with the ids asked
      // for.
      nodes.push_back(p ? media_node(*p) : Json(nullptr));
    }
    return FakeReply::data({{"nodes", nodes}});
  });
  fake.on("collection", [this](const RecordedRequest& r) {
    std::lock_guard lock(mutex_);
    return FakeReply::data({{"collection", collection_node(r.variables["id"].get<std::string>())}});
  });
  const std::string key = "tmp/catalogue/bulk/import.jsonl";
  Json target = fake.staged_upload_target(key);
  fake.on_data("stagedUploadsCreate",
               {{"stagedUploadsCreate", {{"stagedTargets", {target}}, {"userErrors", Json::array()}}}});
  // No lock is taken here: apply_product_set locks for each line, and holding the mutex around it
  // would deadlock.
  fake.on("bulkOperationRunMutation", [this, &fake](const RecordedRequest& r) {
    const std::string mutation = r.root_arguments.value("mutation", "");
    const std::string path = r.root_arguments.value("stagedUploadPath", "");
    if (mutation.find("productSet(") != std::string::npos)
      if (auto jsonl = fake.uploaded_file(path)) {
        std::istringstream lines(*jsonl);
        for (std::string line; std::getline(lines, line);)
          if (!line.empty()) apply_product_set(Json::parse(line));
      }
    Json op = {{"id", "gid://shopify/BulkOperation/77"},
               {"status", "CREATED"},
               {"errorCode", nullptr},
               {"createdAt", "2026-07-12T08:00:00Z"},
               {"completedAt", nullptr},
               {"objectCount", "0"},
               {"type", "MUTATION"},
               {"url", nullptr}};
    return FakeReply::data({{"bulkOperationRunMutation", {{"bulkOperation", op}, {"userErrors", Json::array()}}}});
  });
}

}  // namespace velmorada::testing
