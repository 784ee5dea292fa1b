#pragma once
// A small store behind the fake Admin API: products with their media, collections with their image
// and members. It answers the lookups an import plan makes (a product's media, a collection's image
// and members) in the platform's shapes, and applies the productSet lines of a bulk mutation the
// way the platform treats `files`: a media it is not sent is deleted, a file sent by
// `originalSource` becomes a new media with a new id, and one sent by `id` is kept (with its alt
// text changed when one is given). So a test can see whether media survive an import.
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fake/fake_admin.hpp"

namespace velmorada::testing {

class StoreCatalogue {
 public:
  struct Media {
    std::string id;
    std::string content_type;  // IMAGE, VIDEO, EXTERNAL_VIDEO, MODEL_3D
    std::optional<std::string> url;
    std::optional<std::string> alt;
    bool operator==(const Media&) const = default;
  };
  struct Member {
    std::string id;
    std::string handle;
  };
  struct Collection {
    std::string id;
    std::optional<std::string> image_url;
    std::optional<std::string> image_alt;
    std::vector<Member> products;
  };

  void add_product(const std::string& id, std::vector<Media> media);
  void add_collection(Collection collection);
  std::vector<Media> media(const std::string& product_id) const;

  // Registers on `fake`: `nodes` (product media), `collection` (image and members, one page),
  // `stagedUploadsCreate` and `bulkOperationRunMutation`, which applies the uploaded productSet lines.
  void serve(FakeAdmin& fake);

  // Applies one productSet line's variables; the user errors it answers (none when applied).
  std::vector<std::string> apply_product_set(const Json& variables);

 private:
  struct Product {
    std::string id;
    std::vector<Media> media;
  };
  Json media_node(const Product& p) const;
  Json collection_node(const std::string& id) const;
  Product* find(const std::string& id);

  mutable std::mutex mutex_;
  std::vector<Product> products_;
  std::vector<Collection> collections_;
  unsigned next_media_ = 9000;
};

}  // namespace velmorada::testing
