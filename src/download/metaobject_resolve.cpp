#include "download/metaobject_resolve.hpp"

#include <algorithm>
#include <charconv>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "download/raw_gids.hpp"
#include "download/result_stream.hpp"
#include "log/log.hpp"
#include "wire/cores.hpp"
#include "wire/trim.hpp"
#include "wire/utf8.hpp"

namespace velmorada::download {
namespace {

using wire::JValue;
constexpr std::string_view kDownloadTarget = "velmorada_lib::commands::download";

}  // namespace

void GidCollector::text(std::string_view s) {
  if (s.size() >= kMetaobjectGidPrefix.size() && s.starts_with(kMetaobjectGidPrefix)) {
    if (knows(s)) return;
    found_.emplace(s);
    if (batches_) batches_->add(s);
    return;
  }
  if (s.empty() || s.front() != '[') return;
  // A list-valued metafield holds its ids as a JSON list inside the text. Each level of such
  // nesting is a shorter text, so this ends; the parser's depth limit bounds each level.
  wire::Arena::Mark mark = arena_.mark();
  auto parsed = parser_.parse(s, arena_);
  if (parsed && (*parsed)->is_array())
    for (const JValue& e : (*parsed)->array()) walk(e);
  arena_.rollback(mark);
}

void GidCollector::walk(const JValue& v) {
  switch (v.kind) {
    case JValue::Kind::Array:
      for (const JValue& e : v.array()) walk(e);
      break;
    case JValue::Kind::Object:
      for (const auto& m : v.object()) walk(m.value);
      break;
    case JValue::Kind::String: text(v.string()); break;
    default: break;
  }
}

void walk_for_metaobject_gids(const JValue& v, GidSet& found) {
  static const download::LabelMap kNone;
  GidCollector(found, kNone).walk(v);
}

namespace {

// What one scan pass leaves: its transfer's outcome, a bad line's error, and the ids found.
struct ScanPass {
  download::StreamOutcome outcome;
  std::optional<AppError> line_error;
  GidSet found;
};

// The pass itself, which logs nothing, so it can run on a thread of its own.
ScanPass scan_pass(const std::string& url, const download::LabelMap& known, download::ResultCopy* copy,
                   GidBatches* batches, ScanFollower* follower = nullptr, download::StartedTransfer started = {}) {
  ScanPass pass;
  GidCollector collector(pass.found, known, batches);
  wire::JsonParser parser;
  wire::Arena arena;
  std::vector<std::string_view> strings;
  std::vector<std::string_view> raw_ids;
  download::BodyPiece piece;  // the one the lines handed out now lie in

  auto on_line = [&](std::string_view raw, bool trailing) {
    // After a bad line the scan is over; with a copy the transfer goes on, for the copy's sake.
    if (pass.line_error) return true;
    const download::RawRead read = download::read_raw_line(raw, raw_ids);
    if (read == download::RawRead::NotUtf8) {
      pass.line_error =
          with_cause(trailing ? "scan: non-utf8 trailing line" : "scan: non-utf8 line", *wire::utf8_error(raw));
      return copy != nullptr;
    }
    // Most lines hold only ids met before, or none: their raw text tells, and they need no parse.
    const bool nothing_new = read == download::RawRead::IdsTold &&
                             std::ranges::all_of(raw_ids, [&](std::string_view id) { return collector.knows(id); });
    if (!nothing_new) {
      // Only the line's strings matter here, so no value is built; a line that does not parse counts for nothing.
      arena.reset();
      if (parser.string_values(wire::trim_view(raw), arena, strings))
        for (std::string_view s : strings) collector.text(s);
    }
    if (follower) follower->line(raw, trailing, pass.found.size(), &piece);
    return true;
  };
  auto on_ok_status = [&](long) {
    if (follower && batches) follower->start(*batches);
    return true;
  };
  // The copy takes the body as it comes, in the stream's own blocks; after a bad line, too, so
  // that the write meets that line as well. The follower may keep the lines of the piece they lie in.
  download::BodyHandler on_body;
  if (copy || follower)
    on_body = [&](const download::BodyPiece& p) {
      if (copy) copy->add(*p);
      piece = p;
    };
  pass.outcome = download::stream_lines(started ? std::move(started) : download::start_transfer(url), on_ok_status,
                                        on_line, on_body);
  return pass;
}

// The pass's answer, on the thread that logs.
Result<GidSet> scan_result(ScanPass pass, download::ResultCopy* copy) {
  using Kind = download::StreamOutcome::Kind;
  const download::StreamOutcome& outcome = pass.outcome;
  if (copy && outcome.kind == Kind::Done) copy->finish();
  if (pass.line_error) return std::unexpected(std::move(*pass.line_error));
  switch (outcome.kind) {
    case Kind::NotSent: return std::unexpected(with_cause("scan: bulk URL fetch failed", outcome.error));
    case Kind::BadStatus:
      return std::unexpected(
          with_cause(fmt::format("scan: HTTP {} fetching JSONL", download::status_text(outcome.status))));
    case Kind::BodyFailed: return std::unexpected(with_cause("scan: stream read error", outcome.error));
    case Kind::Stopped: return std::unexpected(with_cause("scan: stopped"));
    case Kind::Done: break;
  }
  log::debug(kTarget, "scan: unresolved metaobject gids", {{"unresolved", std::to_string(pass.found.size())}});
  return std::move(pass.found);
}

}  // namespace

Result<GidSet> scan_jsonl_for_metaobject_gids(const std::string& url, const download::LabelMap& known,
                                              download::ResultCopy* copy) {
  return scan_result(scan_pass(url, known, copy, nullptr), copy);
}

std::pair<std::string, Json> build_resolver_query(const std::vector<std::string>& gids) {
  // Put together piece by piece: a download builds one for every batch, and formatting each
  // piece cost more than all the rest of the batch's own work.
  std::string declarations, selections;
  declarations.reserve(gids.size() * 14);
  selections.reserve(gids.size() * 56);
  std::vector<std::string> names;  // "id0", "id1", …
  names.reserve(gids.size());
  for (std::size_t i = 0; i < gids.size(); ++i) {
    const std::string n = std::to_string(i);
    if (i) declarations += ", ";
    declarations.append("$id").append(n).append(": ID!");
    selections.append("  m").append(n).append(": metaobject(id: $id").append(n).append(") { displayName handle }\n");
    names.push_back("id" + n);
  }
  // Variables in ascending key order, as every object this program builds. The names differ, so
  // each goes in without a search for the same one.
  std::vector<std::size_t> order(gids.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
  Json variables = Json::object();
  auto& members = variables.get_ref<Json::object_t&>();
  members.reserve(gids.size());
  for (std::size_t i : order) members.Json::object_t::Container::emplace_back(std::move(names[i]), gids[i]);
  std::string document = "query Resolve(";
  document.reserve(document.size() + declarations.size() + selections.size() + 4);
  document.append(declarations).append(") {\n").append(selections).append("}");
  return {std::move(document), std::move(variables)};
}

namespace {

// The batch position an answer's member stands for: "m7" for the eighth id, as the lookup
// document names them; none for any other key.
std::optional<std::size_t> alias_position(std::string_view key) {
  if (key.size() < 2 || key[0] != 'm' || (key[1] == '0' && key.size() > 2)) return std::nullopt;
  std::size_t n = 0;
  const char* end = key.data() + key.size();
  auto [stop, ec] = std::from_chars(key.data() + 1, end, n);
  if (ec != std::errc{} || stop != end) return std::nullopt;
  return n;
}

}  // namespace

Result<AnsweredLabels> ask_batch(const graphql::ShopifyClient& client, const std::vector<std::string>& batch) {
  auto [document, variables] = build_resolver_query(batch);
  auto data = client.query(document, variables);
  if (!data) return std::unexpected(error::from(data.error()));
  // Each id's member, found in one pass over the answer rather than a search per alias; of a
  // member given twice, the first counts.
  std::vector<const Json*> member_of(batch.size(), nullptr);
  if (data->is_object())
    for (const auto& [key, value] : data->get_ref<const Json::object_t&>())
      if (auto i = alias_position(key); i && *i < batch.size() && !member_of[*i]) member_of[*i] = &value;
  AnsweredLabels out;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const Json* it = member_of[i];
    if (!it || !it->is_object()) continue;
    auto text_of = [&](const char* key) -> std::optional<std::string_view> {
      auto m = it->find(key);
      if (m == it->end() || !m->is_string()) return std::nullopt;
      return std::string_view(m->get_ref<const std::string&>());
    };
    auto display = text_of("displayName");
    if (auto label = download::label_of(display.value_or(""), text_of("handle")))
      out.emplace_back(batch[i], std::string(*label));
  }
  return out;
}

void LabelLookup::add(std::size_t asked, const AnsweredLabels& labels) {
  ++chunks_;
  requested_ += asked;
  for (const auto& [gid, label] : labels) labels_.insert_or_assign(gid, label);
}

void LabelLookup::fail() {
  ++chunks_;
  labels_.clear();
}

Result<void> LabelLookup::ask(const std::vector<std::string>& batch) {
  auto answer = ask_batch(client_, batch);
  if (!answer) {
    requested_ += batch.size();
    fail();
    return std::unexpected(std::move(answer.error()));
  }
  add(batch.size(), *answer);
  return {};
}

void LabelLookup::log_done() const {
  log::debug(kTarget, "JIT metaobject lookup complete",
             {{"resolved", std::to_string(labels_.size())},
              {"requested", std::to_string(requested_)},
              {"chunks", std::to_string(chunks_)}});
  if (labels_.size() < requested_)
    log::warn(kTarget, "some metaobject gids did not resolve (deleted or no access)",
              {{"missing", std::to_string(requested_ - labels_.size())}});
}

Result<download::LabelMap> resolve_metaobject_labels(const graphql::ShopifyClient& client,
                                                     const std::vector<std::string>& gids) {
  LabelLookup lookup(client);
  for (std::size_t start = 0; start < gids.size(); start += kBatchSize) {
    std::vector<std::string> batch(
        gids.begin() + static_cast<std::ptrdiff_t>(start),
        gids.begin() + static_cast<std::ptrdiff_t>(std::min(gids.size(), start + kBatchSize)));
    if (auto asked = lookup.ask(batch); !asked) return std::unexpected(asked.error());
  }
  lookup.log_done();
  return lookup.take();
}

namespace {

// The store's answers for the batches the scan hands over, asked as they come. Two batches are out
// at once, each on a kept connection of its own, so the store's time for one overlaps the other's.
// The answers are taken in the order the batches were handed over, so the ids answered are always
// the first ones found (the rows made meanwhile count on that), and once a batch has failed no
// answer after it is taken.
class Lookups {
 public:
  static constexpr unsigned kInFlight = 2;

  std::optional<graphql::ShopifyClient> client;
  std::optional<std::string> client_error;
  std::optional<LabelLookup> lookup;
  std::optional<std::string> failure;  // the request that failed

  // `kept` goes to the asker of the first batch.
  void run(GidBatches& batches, std::string_view domain, const std::string& token, LiveLabels* live,
           std::shared_ptr<http::Session> kept) {
    std::optional<std::vector<std::string>> first = batches.take();
    if (!first) return;
    auto made = graphql::ShopifyClient::from_raw_domain(domain, token);
    if (!made) {
      client_error = made.error().display();
      if (live) live->give_up();
      while (batches.take()) {
      }  // the scan still hands over the rest
      return;
    }
    client.emplace(std::move(*made));
    lookup.emplace(*client);
    taken_ = 1;  // `first` is batch 0
    std::vector<std::thread> others;
    for (unsigned i = 1; i < kInFlight; ++i)
      others.emplace_back([&, spans = log::open_spans()]() mutable {
        log::CarriedSpans carried(std::move(spans));  // its requests log inside the download's span
        ask_in_turn(std::nullopt, batches, live, std::make_shared<http::Session>());
      });
    ask_in_turn(Numbered{0, std::move(*first)}, batches, live,
                kept ? std::move(kept) : std::make_shared<http::Session>());
    for (auto& t : others) t.join();
  }

 private:
  struct Numbered {
    std::uint64_t index;
    std::vector<std::string> ids;
  };
  using Answer = Result<AnsweredLabels>;
  struct Waiting {
    std::size_t asked;  // ids in the batch
    std::optional<Answer> answer;
  };

  // One asker: takes the next batch, asks for it over its own kept connection, and takes its
  // answer in its turn.
  void ask_in_turn(std::optional<Numbered> batch, GidBatches& batches, LiveLabels* live,
                   std::shared_ptr<http::Session> session) {
    graphql::ShopifyClient asker = *client;
    asker.session = std::move(session);
    for (; batch || (batch = next(batches)); batch.reset()) {
      std::optional<Answer> answer;
      if (!failed()) answer = ask_guarded(asker, batch->ids);
      take_in_turn(*batch, std::move(answer), live);
    }
  }
  // An asker may run on a thread of its own, where an exception would end the program: it fails
  // the lookups like a failed request, and the others still take their turns.
  static Answer ask_guarded(const graphql::ShopifyClient& asker, const std::vector<std::string>& ids) {
    try {
      return ask_batch(asker, ids);
    } catch (const std::exception& e) {
      return std::unexpected(AppError(e.what()));
    }
  }
  std::optional<Numbered> next(GidBatches& batches) {
    std::lock_guard lock(taking_);
    std::optional<std::vector<std::string>> ids = batches.take();
    if (!ids) return std::nullopt;
    return Numbered{taken_++, std::move(*ids)};
  }
  // `answer` is none for a batch not asked because an earlier one had failed. An answer that
  // comes before an earlier batch's waits for it, but its asker goes on to the next batch.
  void take_in_turn(const Numbered& batch, std::optional<Answer> answer, LiveLabels* live) {
    std::lock_guard lock(mutex_);
    waiting_.emplace(batch.index, Waiting{batch.ids.size(), std::move(answer)});
    for (auto next = waiting_.find(taken_in_turn_); next != waiting_.end(); next = waiting_.find(taken_in_turn_)) {
      take(next->second, live);
      waiting_.erase(next);
      ++taken_in_turn_;
    }
  }
  // Under the lock, in the batches' order.
  void take(Waiting& w, LiveLabels* live) {
    if (!w.answer || failure) return;
    if (*w.answer) {
      lookup->add(w.asked, **w.answer);
      if (live) live->answered(w.asked, std::move(**w.answer));
    } else {
      lookup->fail();
      failure = w.answer->error().display();
      if (live) live->give_up();
    }
  }
  bool failed() {
    std::lock_guard lock(mutex_);
    return failure.has_value();
  }

  std::mutex taking_;  // a batch and its number are taken together
  std::uint64_t taken_ = 0;
  std::mutex mutex_;
  std::map<std::uint64_t, Waiting> waiting_;  // answers before an earlier batch's
  std::uint64_t taken_in_turn_ = 0;
};

}  // namespace

std::uint64_t complete_labels(const std::string& url, std::string_view domain, const std::string& token,
                              download::LabelMap& labels, download::ResultCopy* copy, ScanFollower* follower,
                              std::shared_ptr<http::Session> kept, download::StartedTransfer started) {
  // The scan reads the file on a thread of its own; this one asks for each batch of new ids as soon
  // as it is full, so the lookups mostly overlap the transfer instead of following it.
  GidBatches batches(kBatchSize);
  ScanPass pass;
  std::thread scanner([&] {
    wire::run_as_bulk_work();
    pass = scan_pass(url, labels, copy, &batches, follower, std::move(started));
    batches.close();
  });
  Lookups lookups;
  lookups.run(batches, domain, token, follower ? &follower->live : nullptr, std::move(kept));
  scanner.join();

  std::uint64_t unresolved = 0;
  if (follower) follower->transfer = pass.outcome;
  auto found = scan_result(std::move(pass), copy);
  if (follower) {
    follower->labels_hold = found && !lookups.client_error && !lookups.failure;
    follower->end();
  }
  if (!found) {
    log::warn(kDownloadTarget, "JIT scan failed; proceeding with cache-only map",
              {{"error", log::quoted(found.error().outermost())}});
  } else if (found->empty()) {
    log::debug(kDownloadTarget, "JIT scan found no unresolved metaobject gids");
  } else {
    const std::uint64_t n = found->size();
    log::info(kDownloadTarget, "JIT scan found unresolved metaobject gids; resolving",
              {{"unresolved_count", std::to_string(n)}});
    if (lookups.client_error) {
      log::warn(kDownloadTarget, "could not build Shopify client for JIT resolve; proceeding with cache-only map",
                {{"error", log::quoted(*lookups.client_error)}});
      unresolved = n;
    } else if (lookups.failure) {
      log::warn(kDownloadTarget, "JIT metaobject resolve failed; proceeding with cache-only map",
                {{"error", log::quoted(*lookups.failure)}});
      unresolved = n;
    } else {
      lookups.lookup->log_done();
      download::LabelMap live = lookups.lookup->take();
      const std::uint64_t m = live.size();
      log::info(kDownloadTarget, "JIT lookup added labels to in-memory map", {{"added", std::to_string(m)}});
      unresolved = m > n ? 0 : n - m;
      // Rows that stand were made with these labels already; the map is only read by a write after
      // the scan, and filling it would hold up the end of the download (3,000 labels: ~2.5 ms).
      if (!follower || !follower->rows_stand())
        for (auto& [gid, label] : live) labels.insert_or_assign(gid, std::move(label));
    }
  }
  if (unresolved > 0)
    log::warn(kDownloadTarget,
              "some metaobject references could not be resolved to labels \u2014 token may be missing the "
              "read_metaobjects scope; raw gids will appear in the CSV",
              {{"unresolved_label_count", std::to_string(unresolved)}});
  return unresolved;
}

}  // namespace velmorada::download
