#include "download/line_handler.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "log/log.hpp"
#include "wire/utf8.hpp"

namespace velmorada::download {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::commands::download";
constexpr std::size_t kShownIdLimit = 200;

// Whether a line is likely a child line, to parse it where it is likely to stay. Result files write
// "__parentId" as a child line's last member, so the line's last bytes tell, and the rest of a long
// product line need not be searched; a guess either way is set right once the line is parsed.
bool likely_child(std::string_view line) {
  constexpr std::size_t kTail = 160;
  return line.substr(line.size() > kTail ? line.size() - kTail : 0).find("__parentId") != std::string_view::npos;
}

// Names the two ids (as far as a message shows outside text).
AppError without_parent(const JValue& child, const JValue& record) {
  std::string_view parent_id, record_id = "(none)";
  child.string_member("__parentId", parent_id);
  record.string_member("id", record_id);
  return AppError(fmt::format("its __parentId {} is not {}, the record it follows",
                              wire::shortened(parent_id, kShownIdLimit), wire::shortened(record_id, kShownIdLimit)))
      .wrap(std::string(kChildWithoutParent));
}

}  // namespace

Result<const JValue*> CurrentParent::parse_into(Arena& arena, std::string_view line) {
  Arena::Mark mark = arena.mark();
  auto parsed = parser_.parse(line, arena);
  if (!parsed) {
    arena.rollback(mark);
    return std::unexpected(error::from(parsed.error()));
  }
  return *parsed;
}

RowsResult CurrentParent::flush(const RowLayout& layout, RowSink& sink) {
  if (!has_parent_) return 0;
  RowsResult r = layout.collection_mode ? flush_collection(parent_, layout.collection_columns, sink)
                                        : flush_parent(parent_, layout.product_columns, sink);
  has_parent_ = false;
  arenas_[current_].reset();
  return r;
}

RowsResult CurrentParent::handle_line(std::string_view line, const RowLayout& layout, RowSink& sink) {
  // A likely child line is parsed where the current record lives, another line into the spare
  // arena; a line in the wrong one is parsed again in the other.
  Arena& first_try = likely_child(line) ? arenas_[current_] : arenas_[1 - current_];
  Arena::Mark mark = first_try.mark();
  auto parsed = parse_into(first_try, line);
  if (!parsed) return std::unexpected(std::move(parsed.error()).wrap(std::string(kUnreadableLine)));
  const JValue* value = *parsed;
  ChildKeys keys(*value);

  if (keys.parent_id) {
    if (!has_parent_) {
      first_try.rollback(mark);
      counts_.orphan();
      log::trace(kTarget, "orphan child with no current parent \u2014 skipping");
      return 0;
    }
    if (&first_try != &arenas_[current_]) {  // "__parentId" not at the end, or written with escapes
      first_try.rollback(mark);
      value = *parse_into(arenas_[current_], line);
      keys = ChildKeys(*value);  // its unescaped texts were in the arena rolled back
    }
    std::string_view type_name = child_type_name(keys);
    counts_.child(type_name);
    if (log::enabled(log::Level::Trace, kTarget))
      log::trace(kTarget, "attaching child to parent", {{"typename", log::quoted(type_name)}});
    if (!parent_.value().is_object()) return std::unexpected(AppError("parent is not an object"));
    if (!parent_.is_parent_of(keys)) return std::unexpected(without_parent(*value, parent_.value()));
    parent_.attach(type_name, value, keys);
    return 0;
  }

  if (&first_try == &arenas_[current_]) {
    first_try.rollback(mark);
    value = *parse_into(arenas_[1 - current_], line);
  }
  RowsResult rows = flush(layout, sink);
  if (!rows) {
    arenas_[1 - current_].reset();
    return rows;
  }
  current_ = 1 - current_;
  parent_.start(value);
  has_parent_ = true;
  return rows;
}

RowsResult CurrentParent::finish(const RowLayout& layout, RowSink& sink) { return flush(layout, sink); }

void CurrentParent::reset() {
  has_parent_ = false;
  arenas_[0].reset();
  arenas_[1].reset();
}

void LineCounts::child(std::string_view type_name) {
  for (auto& [name, n] : children_)
    if (name == type_name) {
      ++n;
      return;
    }
  children_.emplace_back(std::string(type_name), 1);
}

void LineCounts::add(const LineCounts& later) {
  for (const auto& [name, n] : later.children_) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.first == name; });
    if (it == children_.end()) children_.emplace_back(name, n);
    else it->second += n;
  }
  orphans_ += later.orphans_;
}

void LineCounts::log() const {
  std::uint64_t total = 0;
  std::string by_type;
  for (const auto& [name, n] : children_) {
    total += n;
    by_type += fmt::format("{}{}={}", by_type.empty() ? "" : " ", name, n);
  }
  log::debug(kTarget, "child lines attached",
             {{"child_lines", std::to_string(total)},
              {"by_type", log::quoted(by_type)},
              {"orphans_skipped", std::to_string(orphans_)}});
}

}  // namespace velmorada::download
