#pragma once
// Labels for the metaobject ids that the local cache lacks: one streamed pass over the result
// file collects every metaobject id in it, and the store is asked for the missing ones in
// batches of 50, two batches at a time, while the pass goes on. Nothing here can fail a
// download: failures are logged and the ids stay raw.
#include <array>
#include <cstdint>
#include <cstring>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "download/gid_batches.hpp"
#include "download/live_labels.hpp"
#include "download/metaobject_cache.hpp"
#include "download/result_copy.hpp"
#include "error/error.hpp"
#include "graphql/client.hpp"
#include "wire/arena.hpp"
#include "wire/json_parser.hpp"
#include "wire/json_value.hpp"

namespace velmorada::download {

inline constexpr std::string_view kTarget = "velmorada_lib::metaobject_resolve";
inline constexpr std::string_view kMetaobjectGidPrefix = "gid://shopify/Metaobject/";
inline constexpr std::size_t kBatchSize = 50;

using GidSet = std::unordered_set<std::string, download::TextHash, std::equal_to<>>;

// Collects metaobject ids from values: every string that starts with the metaobject id prefix,
// also inside strings that hold a JSON list (as list-valued metafields store them). Ids that
// `known` already labels are not collected. With `batches`, each new id also goes there.
class GidCollector {
 public:
  GidCollector(GidSet& found, const download::LabelMap& known, GidBatches* batches = nullptr)
      : found_(found), known_(known), batches_(batches) {}
  void walk(const wire::JValue& v);
  // One string value.
  void text(std::string_view s);
  // Whether `gid` is labelled already or was collected before. Lines mostly repeat ids met a
  // moment ago: a small table of ids known, each placed by its last bytes, answers those without
  // hashing the id for the maps. A slot holds the id's length and its last 16 bytes, not a view
  // of the map's key: an id of the metaobject form up to kRecentLimit bytes long is then told
  // from what the slot holds alone (the prefix and those bytes cover all of it), with no read
  // of a key that lies elsewhere in memory.
  bool knows(std::string_view gid) const {
    Recent* slot = nullptr;
    const bool recent_form =
        gid.size() > kMetaobjectGidPrefix.size() && gid.size() <= kRecentLimit && gid.starts_with(kMetaobjectGidPrefix);
    if (recent_form) {
      const char* tail = gid.data() + gid.size() - kRecentTail;
      std::uint64_t last;
      std::memcpy(&last, tail + kRecentTail - 8, 8);
      slot = &recent_[(last * 0x9E3779B97F4A7C15ULL) >> (64 - kRecentBits)];
      if (slot->size == gid.size() && std::memcmp(slot->tail, tail, kRecentTail) == 0) return true;
    }
    // An empty map is not asked: asking would hash the id all the same.
    if (known_.empty() || !known_.contains(gid))
      if (found_.empty() || !found_.contains(gid)) return false;
    if (slot) {
      slot->size = static_cast<std::uint32_t>(gid.size());
      std::memcpy(slot->tail, gid.data() + gid.size() - kRecentTail, kRecentTail);
    }
    return true;
  }

 private:
  static constexpr unsigned kRecentBits = 13;
  static constexpr std::size_t kRecentTail = 16;
  // The longest id a slot tells whole: the prefix and the last kRecentTail bytes overlap or meet.
  static constexpr std::size_t kRecentLimit = kMetaobjectGidPrefix.size() + kRecentTail;
  struct Recent {
    std::uint32_t size = 0;  // 0: empty
    char tail[kRecentTail] = {};
  };

  GidSet& found_;
  const download::LabelMap& known_;
  GidBatches* batches_;
  mutable std::array<Recent, std::size_t{1} << kRecentBits> recent_{};
  wire::JsonParser parser_;
  wire::Arena arena_{4096};
};

void walk_for_metaobject_gids(const wire::JValue& v, GidSet& found);

// The metaobject ids of the whole result file less those `known` labels. With `copy`, every line
// read also goes into it, and it is complete when the whole body arrived.
Result<GidSet> scan_jsonl_for_metaobject_gids(const std::string& url, const download::LabelMap& known,
                                              download::ResultCopy* copy = nullptr);

// The lookup document and its variables for one batch of 1 to 50 ids.
std::pair<std::string, Json> build_resolver_query(const std::vector<std::string>& gids);

// One batch of 1 to 50 ids asked: the labels of those that have one, or the failed request's text.
Result<AnsweredLabels> ask_batch(const graphql::ShopifyClient& client, const std::vector<std::string>& batch);

// The labels of the batches answered, taken in order; once a batch fails, none is kept.
class LabelLookup {
 public:
  explicit LabelLookup(const graphql::ShopifyClient& client) : client_(client) {}
  // Asks for one batch of 1 to 50 ids; the error is the failed request's text.
  Result<void> ask(const std::vector<std::string>& batch);
  // One batch of `asked` ids answered elsewhere, with the labels of those that have one.
  void add(std::size_t asked, const AnsweredLabels& labels);
  // A batch failed: no label is kept.
  void fail();
  // The DEBUG summary, and a WARN when ids stayed without a label.
  void log_done() const;
  download::LabelMap take() { return std::move(labels_); }
  const download::LabelMap& labels() const { return labels_; }

 private:
  const graphql::ShopifyClient& client_;
  download::LabelMap labels_;
  std::size_t requested_ = 0;
  std::size_t chunks_ = 0;
};

// Labels of the ids that have one; the error is the failed request's text (labels already
// found are dropped then).
Result<download::LabelMap> resolve_metaobject_labels(const graphql::ShopifyClient& client,
                                                     const std::vector<std::string>& gids);

// What else reads the scan's lines as they come: the CSV's rows, made with the labels answered so
// far while the store is still asked. The scan calls start() once a 2xx status is in, then line()
// for each line after taking the line's ids, with the number of ids found up to that line's end
// and the piece of the body being read (which holds the line unless it began in the piece before).
class ScanFollower {
 public:
  virtual ~ScanFollower() = default;
  virtual void start(GidBatches& batches) = 0;
  virtual void line(std::string_view raw, bool trailing, std::uint64_t ids_found, const BodyPiece* piece) = 0;
  // The scan and every lookup are over: the follower finishes what it reads `labels` for, as they
  // are about to take the store's answers.
  virtual void end() = 0;
  // After end(): whether the rows it made are the download's, so that nothing reads the label map
  // again and the store's answers need not be copied into it.
  virtual bool rows_stand() const { return false; }

  LiveLabels live;  // the store's answers, batch by batch
  // Set at the end: the scan read the whole file and every lookup was answered, so the labels the
  // follower had are the download's labels.
  bool labels_hold = false;
  // Set at the end: how the scan's transfer of the file ended.
  download::StreamOutcome transfer;
};

// Adds the store's labels for the file's unlabelled ids to `labels` (unless the follower's rows
// stand, which already have them); answers how many ids stay without a label. Never fails. `kept`
// holds the connection of a query just made to the store, if any: the first batch goes over it, so
// it is asked without a new connection's setup. `started`, when given, is the transfer of `url`
// begun earlier, which the scan reads instead of its own.
std::uint64_t complete_labels(const std::string& url, std::string_view domain, const std::string& token,
                              download::LabelMap& labels, download::ResultCopy* copy = nullptr,
                              ScanFollower* follower = nullptr, std::shared_ptr<http::Session> kept = {},
                              download::StartedTransfer started = {});

}  // namespace velmorada::download
