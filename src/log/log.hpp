#pragma once
// Structured logging: events with a level, a target (module path), a message and named fields,
// nested inside the spans open on the calling thread. Callers format their line and hand it to the
// installed pipeline; a background writer does the disk work.
#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wire/quoted.hpp"

namespace velmorada::log {

enum class Level : int { Trace = 0, Debug = 1, Info = 2, Warn = 3, Error = 4 };

// One name=value pair; `value` is written as given (use quoted() for text that should read as a string).
struct Field {
  std::string name;
  std::string value;
};

// A text written in the one quoted form (wire/quoted.hpp): "a\"b".
using wire::quoted;
// A list of texts written as ["a", "b"].
std::string quoted_list(const std::vector<std::string>& items);

// No field value and no line is longer than these: a field of megabytes (an unreadable result
// line, a huge answer) is cut, saying how many bytes were left out, and the message and the other
// fields stay readable.
inline constexpr std::size_t kMaxFieldBytes = 2 * 1024;
inline constexpr std::size_t kMaxLineBytes = 16 * 1024;
void cap_line(std::string& line);

bool enabled(Level level, std::string_view target);
void event(Level level, std::string_view target, std::string_view message, std::initializer_list<Field> fields = {});
void event(Level level, std::string_view target, std::string_view message, const std::vector<Field>& fields);

inline void trace(std::string_view t, std::string_view m, std::initializer_list<Field> f = {}) {
  event(Level::Trace, t, m, f);
}
inline void debug(std::string_view t, std::string_view m, std::initializer_list<Field> f = {}) {
  event(Level::Debug, t, m, f);
}
inline void info(std::string_view t, std::string_view m, std::initializer_list<Field> f = {}) {
  event(Level::Info, t, m, f);
}
inline void warn(std::string_view t, std::string_view m, std::initializer_list<Field> f = {}) {
  event(Level::Warn, t, m, f);
}
inline void error(std::string_view t, std::string_view m, std::initializer_list<Field> f = {}) {
  event(Level::Error, t, m, f);
}

// A span stays open on the current thread until destroyed; events inside it carry its name and fields.
class Span {
 public:
  Span(std::string name, std::vector<Field> fields = {});
  ~Span();
  Span(const Span&) = delete;
  Span& operator=(const Span&) = delete;
};

// The spans open on the calling thread (outermost first), for a thread that works for it.
struct OpenSpan {
  std::string name;
  std::vector<Field> fields;
};
std::vector<OpenSpan> open_spans();

// On a thread that works for another: the spans that were open there are open here too until this
// is destroyed, so what this thread logs carries the same span names and fields.
class CarriedSpans {
 public:
  explicit CarriedSpans(std::vector<OpenSpan> spans);
  ~CarriedSpans();
  CarriedSpans(const CarriedSpans&) = delete;
  CarriedSpans& operator=(const CarriedSpans&) = delete;

 private:
  std::size_t depth_before_ = 0;
};

// The fields a function records on the span of its command. The dispatcher opens that span with
// the command's identifying arguments (`domain`, `token_len`, ...); inside it these fields are
// added to it, leaving out those it already has. Where the function runs outside that span (another
// command reusing it, a test calling it directly) a span of that name is opened with them. Either
// way they last until this object is destroyed.
class SpanFields {
 public:
  SpanFields(std::string_view span_name, std::vector<Field> fields);
  ~SpanFields();
  SpanFields(const SpanFields&) = delete;
  SpanFields& operator=(const SpanFields&) = delete;

 private:
  bool opened_ = false;
  std::size_t span_index_ = 0;
  std::size_t fields_before_ = 0;
};

// The filter: a default level, then target=level directives; the longest matching target prefix
// (on "::" boundaries) decides. Accepts e.g. "info,velmorada_lib=debug", "warn", "velmorada_lib::graphql=trace".
class Filter {
 public:
  static std::optional<Filter> parse(std::string_view text);
  static Filter default_filter();
  bool enabled(Level level, std::string_view target) const;
  // Most verbose level any directive allows; lets callers skip formatting early.
  Level most_verbose() const;

 private:
  Level default_level_ = Level::Error;
  std::vector<std::pair<std::string, Level>> directives_;
};

inline constexpr const char* kDefaultFilter = "info,velmorada_lib=debug";
inline constexpr const char* kFilterEnvVar = "VELMORADA_LOG";

using Clock = std::chrono::system_clock;

// Where formatted lines go. Called from one thread at a time.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void write(Clock::time_point when, std::string_view line) = 0;
  // Called after a batch of writes; buffered sinks hand their lines to the system here.
  virtual void flush() {}
};

// Installs the one global pipeline. Fails with the caller-visible reason when one is already installed.
bool install(Filter filter, std::shared_ptr<Sink> sink, bool colour);
bool installed();

// Formats one event the way the pipeline writes it (exposed for tests).
std::string format_line(Clock::time_point when, Level level, std::string_view target, std::string_view message,
                        const std::vector<Field>& fields, bool colour);

}  // namespace velmorada::log
