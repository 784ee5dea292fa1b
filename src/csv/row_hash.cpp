#include "csv/row_hash.hpp"

// The plain SHA-256 functions, not the EVP interface: these run the same code, but an
// EVP init and final per row (the provider's dispatch and locks) cost about a quarter as much as
// hashing a row's bytes, and an export hashes every row it writes. The context is set up afresh
// for each digest, so nothing of one row reaches the next.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>

#include "csv/sha256_lanes.hpp"
#include "wire/copy_finding.hpp"
#include "wire/short_bytes.hpp"
#include "wire/trim.hpp"

namespace velmorada::csv {
namespace {

constexpr char kSeparator = 0x1F;
constexpr char kNameEnd = 0x1E;

// The first 8 bytes of a digest as 16 lowercase hex digits into `out`.
void put_hex(const unsigned char* md, char* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 8; ++i) {
    out[2 * i] = kHex[md[i] >> 4];
    out[2 * i + 1] = kHex[md[i] & 0x0F];
  }
}

// The first 8 digest bytes of `bytes` as 16 lowercase hex digits into `out`; false when the
// digest could not be taken.
bool digest_bytes(std::string_view joined, char* out) {
  SHA256_CTX ctx;
  unsigned char md[SHA256_DIGEST_LENGTH];
  if (SHA256_Init(&ctx) != 1 || SHA256_Update(&ctx, joined.data(), joined.size()) != 1 || SHA256_Final(md, &ctx) != 1)
    return false;
  put_hex(md, out);
  return true;
}

// The fields joined with the separator in a buffer kept per thread, then one digest update: an
// update per field costs more than the copy on rows of short cells.
template <class Field>
bool digest(std::span<const Field> fields, char* out) {
  thread_local std::string joined;
  joined.clear();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) joined += kSeparator;
    joined += std::string_view(fields[i]);
  }
  return digest_bytes(joined, out);
}

// put_lf for a cell that holds a CR: written again a run at a time up to each CR.
[[gnu::noinline]] char* put_lf_runs(char* at, std::string_view cell) {
  while (!cell.empty()) {
    const void* cr = std::memchr(cell.data(), '\r', cell.size());
    if (!cr) {
      std::memcpy(at, cell.data(), cell.size());
      return at + cell.size();
    }
    const auto k = static_cast<std::size_t>(static_cast<const char*>(cr) - cell.data());
    const bool before_lf = k + 1 < cell.size() && cell[k + 1] == '\n';
    const std::size_t run = k + (before_lf ? 0 : 1);
    std::memcpy(at, cell.data(), run);
    at += run;
    cell.remove_prefix(k + 1);
  }
  return at;
}

// `cell` with every CR LF as LF, written at `at`; answers the end. Nearly no cell holds a CR: the
// cell is copied as it is looked at, and only one that holds a CR is written again.
[[gnu::always_inline]] inline char* put_lf(char* at, std::string_view cell) {
  if (!wire::copy_finding<'\r'>(at, cell.data(), cell.size())) [[likely]]
    return at + cell.size();
  return put_lf_runs(at, cell);
}

char* put(char* at, std::string_view text) {
  wire::copy_bytes(at, text.data(), text.size());
  return at + text.size();
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// The plain decimal form of a number cell, written at `at`; answers its end, or null (nothing
// written) when the text is not an optionally signed run of digits with an optional fraction.
// It is at most one byte longer than the text (".5" is "0.5"). The text is read once, byte by
// byte: number cells are short, and a search for the point and then a test of each part cost more.
char* put_number(char* at, std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  const char* whole = p;
  while (p != end && digit(*p)) ++p;
  const char* const whole_end = p;
  const char* fraction = p;
  if (p != end && *p == '.') {
    fraction = ++p;
    while (p != end && digit(*p)) ++p;
  }
  const char* fraction_end = p;
  if (p != end || (whole == whole_end && fraction == fraction_end)) return nullptr;
  while (whole != whole_end && *whole == '0') ++whole;
  while (fraction_end != fraction && fraction_end[-1] == '0') --fraction_end;
  if (negative && (whole != whole_end || fraction != fraction_end)) *at++ = '-';
  if (whole == whole_end) *at++ = '0';
  else at = put(at, {whole, static_cast<std::size_t>(whole_end - whole)});
  if (fraction != fraction_end) {
    *at++ = '.';
    at = put(at, {fraction, static_cast<std::size_t>(fraction_end - fraction)});
  }
  return at;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

// At most kCanonicalGrowth bytes longer than the cell.
constexpr std::size_t kCanonicalGrowth = 1;

// put_canonical for a number or boolean cell: out of line, as text cells, most of them, are the
// case inlined into the loop over a row's cells.
[[gnu::noinline]] char* put_value(char* at, std::string_view cell, CellKind kind) {
  const std::string_view t = wire::trim_view(cell);
  if (kind == CellKind::Number) {
    if (char* end = put_number(at, t)) return end;
  } else {
    for (std::string_view b : {std::string_view("true"), std::string_view("false")})
      if (ascii_iequals(t, b)) return put(at, b);
  }
  return put_lf(at, cell);
}

[[gnu::always_inline]] inline char* put_canonical(char* at, std::string_view cell, CellKind kind) {
  if (kind != CellKind::Text) return put_value(at, cell, kind);
  return put_lf(at, cell);
}

// The most a non-empty cell's part takes: its key (name and 0x1E), its canonical text and 0x1F.
std::size_t part_room(std::string_view key, std::string_view cell) {
  return cell.empty() ? 0 : key.size() + cell.size() + kCanonicalGrowth + 1;
}

// A non-empty cell as its key, its canonical text and 0x1F, written at `at` (which has part_room
// for it); nothing for an empty one, or one whose canonical text is empty. Answers the end.
[[gnu::always_inline]] inline char* put_cell_part(char* at, std::string_view key, std::string_view cell,
                                                  CellKind kind) {
  if (cell.empty()) return at;
  char* const value_at = put(at, key);
  char* const end = put_canonical(value_at, cell, kind);
  if (end == value_at) return at;
  *end = kSeparator;
  return end + 1;
}

template <class Field>
std::optional<std::string> digest(std::span<const Field> fields) {
  std::string out(16, '0');
  if (!digest(fields, out.data())) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> row_hash(std::span<const std::string> fields) { return digest(fields); }
std::optional<std::string> row_hash(std::span<const std::string_view> fields) { return digest(fields); }
bool row_hash_into(std::span<const std::string_view> fields, char (&out)[16]) { return digest(fields, out); }

CellKind column_cell_kind(std::string_view header) {
  for (std::string_view n : {"price", "compareAtPrice", "cost", "weight", "inventoryQuantity", "totalInventory",
                             "variantsCount", "position", "ORDER"})
    if (header == n) return CellKind::Number;
  if (header == "taxable") return CellKind::Boolean;
  return CellKind::Text;
}

CellKind metafield_cell_kind(std::string_view type) {
  if (type == "number_integer" || type == "number_decimal") return CellKind::Number;
  if (type == "boolean") return CellKind::Boolean;
  return CellKind::Text;
}

std::string canonical_cell(std::string_view cell, CellKind kind) {
  std::string out;
  out.resize_and_overwrite(cell.size() + kCanonicalGrowth, [&](char* text, std::size_t) {
    return static_cast<std::size_t>(put_canonical(text, cell, kind) - text);
  });
  return out;
}

RowFingerprint::RowFingerprint(std::vector<std::string> names) : key_of_(names.size()) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    key_of_[i] = {keys_.size(), names[i].size() + 1};
    keys_ += names[i];
    keys_ += kNameEnd;
    fixed_room_ += key_of_[i].size + kCanonicalGrowth + 1;
  }
  by_name_.resize(names.size());
  for (std::size_t i = 0; i < by_name_.size(); ++i) by_name_[i] = {i, key_of_[i]};
  std::stable_sort(by_name_.begin(), by_name_.end(),
                   [&names](const Column& a, const Column& b) { return names[a.index] < names[b.index]; });
}

std::string_view RowFingerprint::key(std::size_t index) const {
  return std::string_view(keys_).substr(key_of_[index].from, key_of_[index].size);
}

void RowFingerprint::append_part(std::size_t index, std::string_view cell, CellKind kind, std::string& out) const {
  const std::string_view k = key(index);
  out.resize_and_overwrite(out.size() + part_room(k, cell), [&, start = out.size()](char* text, std::size_t) {
    return static_cast<std::size_t>(put_cell_part(text + start, k, cell, kind) - text);
  });
}

bool RowFingerprint::hash_into(std::span<const std::string_view> cells, std::span<const CellKind> kinds,
                               char (&out)[kRowHashV2Size],
                               std::span<const std::optional<std::string_view>> parts) const {
  thread_local std::string joined;
  joined.clear();
  append_text(cells, kinds, joined, parts);
  std::copy(kRowHashV2Prefix.begin(), kRowHashV2Prefix.end(), out);
  return digest_bytes(joined, out + kRowHashV2Prefix.size());
}

// The parts of the cells in name order, written in one go into room made once for the row at its
// longest: appending them piece by piece, each append checking and growing the text, cost more
// than the copying itself. The room is taken as what every column's key and separator may take
// and every cell and part given, which is quicker to add up than each column's own part.
void RowFingerprint::append_text(std::span<const std::string_view> cells, std::span<const CellKind> kinds,
                                 std::string& out, std::span<const std::optional<std::string_view>> parts) const {
  std::size_t room = fixed_room_;
  for (std::string_view cell : cells.first(std::min(cells.size(), by_name_.size()))) room += cell.size();
  for (const std::optional<std::string_view>& part : parts) room += part ? part->size() : 0;
  out.resize_and_overwrite(out.size() + room, [&, start = out.size()](char* text, std::size_t) {
    const char* const keys = keys_.data();
    char* at = text + start;
    for (const Column& col : by_name_) {
      const std::size_t i = col.index;
      if (i < parts.size() && parts[i]) at = put(at, *parts[i]);
      else if (i < cells.size())
        at = put_cell_part(at, {keys + col.key.from, col.key.size}, cells[i],
                           i < kinds.size() ? kinds[i] : CellKind::Text);
    }
    return static_cast<std::size_t>(at - text);
  });
}

bool RowHashBatch::write_into(std::span<char> out) {
  auto text_of = [&](const Entry& e) { return std::string_view(texts_).substr(e.from, e.size); };
  bool ok = true;
  if (const Sha256Form form = sha256_lanes_form(); form != Sha256Form::None) {
    // Texts of like length side by side, so that few lanes idle while the longest goes on. The
    // SHA instructions take the texts in pairs, which gain less from that than they lose reading
    // the texts out of order: rows one after another are mostly of like length anyway.
    by_size_.resize(entries_.size());
    std::iota(by_size_.begin(), by_size_.end(), 0u);
    if (form != Sha256Form::ShaNi)
      std::sort(by_size_.begin(), by_size_.end(),
                [&](std::uint32_t a, std::uint32_t b) { return entries_[a].size < entries_[b].size; });
    std::string_view texts[kSha256Lanes];
    Sha256Digest digests[kSha256Lanes];
    for (std::size_t i = 0; i < by_size_.size(); i += kSha256Lanes) {
      const std::size_t n = std::min(kSha256Lanes, by_size_.size() - i);
      for (std::size_t l = 0; l < n; ++l) texts[l] = text_of(entries_[by_size_[i + l]]);
      sha256_lanes(std::span(texts, n), std::span(digests, n), form);
      for (std::size_t l = 0; l < n; ++l) put_hex(digests[l].data(), out.data() + entries_[by_size_[i + l]].digits_at);
    }
  } else {
    for (const Entry& e : entries_) ok = ok && digest_bytes(text_of(e), out.data() + e.digits_at);
  }
  clear();
  return ok;
}

std::optional<std::string> RowFingerprint::hash(std::span<const std::string_view> cells,
                                                std::span<const CellKind> kinds) const {
  char out[kRowHashV2Size];
  if (!hash_into(cells, kinds, out)) return std::nullopt;
  return std::string(out, kRowHashV2Size);
}

}  // namespace velmorada::csv
