// The global pipeline: filter, formatter, sink. Installed once; read lock-free afterwards.
#include <atomic>
#include <ctime>
#include <mutex>

#include <fmt/format.h>

#include "log/log.hpp"

namespace velmorada::log {
namespace {

// The filter and the colour flag are read without a lock, so they must not change once the
// pipeline is published. The mutex guards calls to the sink only.
struct Pipeline {
  Filter filter;
  std::shared_ptr<Sink> sink;
  bool colour;
  std::mutex sink_mutex;  // sinks see one writer at a time; the queue sink only enqueues under it
};

// Null until install succeeds. Readers load it with acquire order so that they see the pipeline
// fully built.
std::atomic<Pipeline*> g_pipeline{nullptr};

// A stack for each thread, innermost span last. Span, CarriedSpans and SpanFields push here and
// undo it in their destructors, so they must be destroyed in reverse order and on the thread that
// created them.
thread_local std::vector<OpenSpan> t_spans;

const char* level_name(Level l) {
  switch (l) {
    case Level::Trace: return "TRACE";
    case Level::Debug: return "DEBUG";
    case Level::Info: return " INFO";
    case Level::Warn: return " WARN";
    case Level::Error: return "ERROR";
  }
  return "?";
}

const char* level_colour(Level l) {
  switch (l) {
    case Level::Trace: return "\x1b[35m";
    case Level::Debug: return "\x1b[34m";
    case Level::Info: return "\x1b[32m";
    case Level::Warn: return "\x1b[33m";
    case Level::Error: return "\x1b[31m";
  }
  return "";
}

// Appends `text`, cut after `limit` bytes (never inside a UTF-8 sequence) with a note of how much
// was left out.
void append_capped(std::string& out, std::string_view text, std::size_t limit) {
  if (text.size() <= limit) {
    out += text;
    return;
  }
  // text[cut] is the first byte left out. While it is a UTF-8 continuation byte the cut moves
  // back, so with a limit of 2048 a three-byte character starting at 2047 is dropped whole and its
  // bytes are counted in the note.
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  out += text.substr(0, cut);
  out += fmt::format("\u2026 [{} more bytes not logged]", text.size() - cut);
}

void append_fields(std::string& out, const std::vector<Field>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ' ';
    out += fields[i].name;
    out += '=';
    append_capped(out, fields[i].value, kMaxFieldBytes);
  }
}

}  // namespace

std::string quoted_list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += quoted(items[i]);
  }
  return out + "]";
}

std::string format_line(Clock::time_point when, Level level, std::string_view target, std::string_view message,
                        const std::vector<Field>& fields, bool colour) {
  auto secs = std::chrono::time_point_cast<std::chrono::seconds>(when);
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(when - secs).count();
  // Busy commands log many events a second: format the date and time once per second and thread.
  thread_local std::time_t cached_second = -1;
  thread_local std::string cached_prefix;
  std::time_t tt = Clock::to_time_t(secs);
  // The cache is thread-local and needs no lock. Only the microseconds are formatted for each
  // event, padded to six digits: 42 gives "000042Z" after the prefix's dot.
  if (tt != cached_second) {
    std::tm tm{};
    gmtime_r(&tt, &tm);
    cached_prefix = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                                tm.tm_hour, tm.tm_min, tm.tm_sec);
    cached_second = tt;
  }
  std::string out;
  out.reserve(128 + message.size());
  out += cached_prefix;
  out += fmt::format("{:06}Z ", micros);
  if (colour) out += fmt::format("{}{}\x1b[0m ", level_colour(level), level_name(level));
  else out += fmt::format("{} ", level_name(level));
  // Reads the calling thread's spans, so formatting has to happen on the thread that logs. An
  // outer span with a=1 around an inner one without fields gives "outer{a=1}:inner: " before the
  // target.
  for (std::size_t i = 0; i < t_spans.size(); ++i) {
    const auto& span = t_spans[i];
    out += span.name;
    if (!span.fields.empty()) {
      out += '{';
      append_fields(out, span.fields);
      out += '}';
    }
    out += ':';
  }
  if (!t_spans.empty()) out += ' ';
  out += target;
  out += ": ";
  out += message;
  if (!fields.empty()) {
    out += ' ';
    append_fields(out, fields);
  }
  return out;
}

void cap_line(std::string& line) {
  if (line.size() <= kMaxLineBytes) return;
  std::string capped;
  append_capped(capped, line, kMaxLineBytes);
  line = std::move(capped);
}

bool enabled(Level level, std::string_view target) {
  Pipeline* p = g_pipeline.load(std::memory_order_acquire);
  return p && p->filter.enabled(level, target);
}

void event(Level level, std::string_view target, std::string_view message, const std::vector<Field>& fields) {
  Pipeline* p = g_pipeline.load(std::memory_order_acquire);
  if (!p || !p->filter.enabled(level, target)) return;
  auto now = Clock::now();
  // Formatting and capping are done before the lock is taken, so threads wait for each other only
  // while the sink takes the line.
  std::string line = format_line(now, level, target, message, fields, p->colour);
  cap_line(line);
  std::lock_guard lock(p->sink_mutex);
  p->sink->write(now, line);
}

void event(Level level, std::string_view target, std::string_view message, std::initializer_list<Field> fields) {
  Pipeline* p = g_pipeline.load(std::memory_order_acquire);
  // Tested before the vector is built, so a filtered-out event does not pay for copying its
  // fields. The other overload tests again, with the same outcome since an installed pipeline is
  // not replaced.
  if (!p || !p->filter.enabled(level, target)) return;
  event(level, target, message, std::vector<Field>(fields));
}

Span::Span(std::string name, std::vector<Field> fields) { t_spans.push_back({std::move(name), std::move(fields)}); }
Span::~Span() { t_spans.pop_back(); }

// Returns a copy, which can be handed to CarriedSpans on another thread.
std::vector<OpenSpan> open_spans() { return t_spans; }

CarriedSpans::CarriedSpans(std::vector<OpenSpan> spans) : depth_before_(t_spans.size()) {
  for (auto& span : spans) t_spans.push_back(std::move(span));
}
// Cutting back to the recorded depth removes the carried spans however many there were, even none.
CarriedSpans::~CarriedSpans() { t_spans.resize(depth_before_); }

SpanFields::SpanFields(std::string_view span_name, std::vector<Field> fields) {
  // Only the innermost span is compared; one of the same name further out does not count, and a
  // new span is opened.
  if (t_spans.empty() || t_spans.back().name != span_name) {
    t_spans.push_back({std::string(span_name), std::move(fields)});
    opened_ = true;
    return;
  }
  span_index_ = t_spans.size() - 1;
  auto& have = t_spans.back().fields;
  fields_before_ = have.size();
  for (auto& f : fields) {
    bool present = false;
    // Compares with the fields the span had before this call, whose values win over new ones of
    // the same name. Added fields sit after them, so the destructor can drop them by shrinking the
    // list.
    for (std::size_t i = 0; i < fields_before_ && !present; ++i) present = have[i].name == f.name;
    if (!present) have.push_back(std::move(f));
  }
}

SpanFields::~SpanFields() {
  // The span is found again by index because spans pushed in the meantime may have moved the
  // vector's storage.
  if (opened_) t_spans.pop_back();
  else t_spans[span_index_].fields.resize(fields_before_);
}

bool install(Filter filter, std::shared_ptr<Sink> sink, bool colour) {
  auto* p = new Pipeline{std::move(filter), std::move(sink), colour, {}};
  Pipeline* expected = nullptr;
  // Of several callers racing, one swaps out the null and wins; the others delete their own
  // pipeline and return false. The filter and sink have been moved from by then in either case.
  if (!g_pipeline.compare_exchange_strong(expected, p)) {
    delete p;
    return false;
  }
  return true;  // lives until the process ends, like the writer behind it
}

bool installed() { return g_pipeline.load() != nullptr; }

}  // namespace velmorada::log
