#include "csv/writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "wire/copy_finding.hpp"
#include "wire/short_bytes.hpp"

namespace velmorada::csv {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// A field that needs quotes, written at `at` (see put_field). Out of line, so that put_field's
// usual case needs no registers saved and goes inline into the loop over a record's fields.
[[gnu::noinline]] char* put_quoted(char* at, std::string_view f) {
  *at++ = '"';
  while (!f.empty()) {
    const std::size_t run = std::min(f.find('"'), f.size() - 1) + 1;  // up to and with the next quote
    std::memcpy(at, f.data(), run);
    at += run;
    if (f[run - 1] == '"') *at++ = '"';
    f.remove_prefix(run);
  }
  *at++ = '"';
  return at;
}

// One field's CSV text at `at`, which has room for it quoted with every byte doubled; answers
// its end. Nearly every field needs no quotes: it is copied as it is looked at, and only one that
// needs them is written again.
[[gnu::always_inline]] inline char* put_field(char* at, std::string_view f) {
  if (!wire::copy_finding<',', '"', '\n', '\r'>(at, f.data(), f.size())) [[likely]]
    return at + f.size();
  return put_quoted(at, f);
}

}  // namespace

std::string os_error_text(int err) {
  char buf[256];
  const char* text = strerror_r(err, buf, sizeof buf);  // GNU form
  return fmt::format("{} (os error {})", text, err);
}

Result<Writer> Writer::create(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return fail(os_error_text(errno));
  return Writer(fd);
}

Writer::Writer(int fd) : fd_(fd) { buffer_.reserve(kBufferSize * 2); }

Writer Writer::in_memory(std::size_t fields_per_record) {
  Writer w(-1);
  w.fields_per_record_ = fields_per_record;
  return w;
}

Writer::Writer(Writer&& other) noexcept
    : fd_(other.fd_), buffer_(std::move(other.buffer_)), fields_per_record_(other.fields_per_record_) {
  other.fd_ = -1;
}

Writer::~Writer() {
  if (fd_ < 0) return;
  (void)drain();
  ::close(fd_);
}

void Writer::append_field(std::string& out, std::string_view f) {
  out.resize_and_overwrite(out.size() + 2 * f.size() + 2, [&f, start = out.size()](char* text, std::size_t) {
    return static_cast<std::size_t>(put_field(text + start, f) - text);
  });
}

Result<void> Writer::write_record(std::span<const std::string_view> fields) { return write_record(fields, {}); }

Result<void> Writer::write_record(std::span<const std::string_view> fields, std::span<const std::uint8_t> as_csv) {
  if (auto w = write_record_marking(fields, as_csv, fields.size()); !w) return std::unexpected(std::move(w.error()));
  return {};
}

Result<std::size_t> Writer::write_record_marking(std::span<const std::string_view> fields,
                                                 std::span<const std::uint8_t> as_csv, std::size_t marked) {
  // Room for the record at its longest (every cell quoted, every byte a quote doubled; a field of
  // CSV text already is taken as one more) is made once, and the cells are copied straight in:
  // most of a download's time in this writer went to growing the text cell by cell.
  std::size_t longest = 1, count = fields.size();
  for (std::string_view f : fields) longest += 2 * f.size() + 3;
  for (std::uint8_t n : as_csv.first(std::min(as_csv.size(), fields.size()))) count += n ? n - 1u : 0u;
  if (fields_per_record_ == 0) {
    fields_per_record_ = count;
  } else if (count != fields_per_record_) {
    return fail(
        fmt::format("found record with {} fields, but the previous record has {} fields", count, fields_per_record_));
  }
  std::size_t marked_at = 0;
  buffer_.resize_and_overwrite(buffer_.size() + longest, [&, start = buffer_.size()](char* text, std::size_t) {
    char* at = text + start;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i == marked) marked_at = static_cast<std::size_t>(at - text);
      if (i < as_csv.size() && as_csv[i]) {
        wire::copy_bytes(at, fields[i].data(), fields[i].size());
        at += fields[i].size();
      } else {
        at = put_field(at, fields[i]);
      }
      *at++ = ',';
    }
    // The last field's comma is the record's LF.
    if (fields.empty()) ++at;
    at[-1] = '\n';
    return static_cast<std::size_t>(at - text);
  });
  if (fd_ >= 0 && buffer_.size() >= kBufferSize)
    if (auto d = drain(); !d) return std::unexpected(std::move(d.error()));
  return marked_at;
}

Result<void> Writer::write_text(std::string_view records) {
  if (fd_ < 0) {
    buffer_.append(records);
    return {};
  }
  if (buffer_.size() + records.size() < kBufferSize) {
    buffer_.append(records);
    return {};
  }
  if (auto d = drain(); !d) return d;
  return write_out(records);
}

std::string Writer::take_text(std::string next) {
  next.clear();
  next.reserve(buffer_.size());  // the next text is likely about as long: it is not moved while it grows
  return std::exchange(buffer_, std::move(next));
}

Result<void> Writer::drain() {
  if (fd_ < 0) return {};
  auto written = write_out(buffer_);
  if (written) buffer_.clear();
  return written;
}

Result<void> Writer::write_out(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      std::string rest(bytes.substr(done));  // `bytes` may be the buffer itself
      buffer_ = std::move(rest);
      return fail(os_error_text(err));
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

Result<void> Writer::flush() { return drain(); }

Result<void> Writer::close() {
  auto drained = drain();
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && drained) return fail(os_error_text(errno));
  return drained;
}

}  // namespace velmorada::csv
