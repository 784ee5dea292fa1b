#include "translations/facet_lines.hpp"

#include <algorithm>
#include <cerrno>

#include "translations/cache_reader.hpp"
#include "wire/cores.hpp"

namespace velmorada::translations {
LineFacets::Count::Count(std::size_t n) { ::sem_init(&sem_, 0, static_cast<unsigned>(n)); }

LineFacets::Count::~Count() { ::sem_destroy(&sem_); }

void LineFacets::Count::add(std::size_t n) {
  for (; n > 0; --n) ::sem_post(&sem_);
}

void LineFacets::Count::take() {
  while (::sem_wait(&sem_) != 0 && errno == EINTR) {
  }
}

LineFacets::LineFacets(std::optional<std::string> market_name, unsigned workers)
    : market_name_(std::move(market_name)), limit_(std::max(workers, 1u)), room_(limit_) {
  for (unsigned i = 0; i < std::max(workers, 1u); ++i) threads_.emplace_back([this] { work(); });
}

LineFacets::~LineFacets() { close(); }

void LineFacets::close() {
  ready_.add(threads_.size());
  for (auto& t : threads_) t.join();
  threads_.clear();
}

wire::Block LineFacets::add(wire::Block block) {
  const std::string_view text = block;  // stays valid when the block moves into its chunk
  Chunk chunk;
  std::size_t from = 0;
  if (!carry_.empty()) {
    const std::size_t lf = text.find('\n');
    if (lf == std::string::npos) {
      carry_ += text;
      return block;
    }
    carry_.append(text.substr(0, lf + 1));
    chunk.carried = std::exchange(carry_, std::string());
    from = lf + 1;
  }
  const std::size_t last = text.rfind('\n');
  if (last == std::string::npos || last < from) {
    carry_.append(text.substr(from));
    if (!chunk.carried.empty()) send(std::move(chunk));
    return block;
  }
  carry_.assign(text.substr(last + 1));
  chunk.from = from;
  chunk.to = last + 1;
  chunk.text = std::move(block);
  send(std::move(chunk));
  std::lock_guard lock(mutex_);
  if (spent_.empty()) return {};
  wire::Block spent = std::move(spent_.back());
  spent_.pop_back();
  return spent;
}

void LineFacets::send(Chunk chunk) {
  room_.take();
  {
    std::lock_guard lock(mutex_);
    chunks_.push_back(std::move(chunk));
  }
  ready_.add();
}

void LineFacets::work() {
  wire::run_as_bulk_work();
  FacetCounter counter;
  std::optional<AppError> failure;
  for (;;) {
    ready_.take();
    Chunk chunk;
    {
      // No chunk for this one means the end: every chunk was sent before the ends.
      std::lock_guard lock(mutex_);
      if (chunks_.empty()) break;
      chunk = std::move(chunks_.front());
      chunks_.pop_front();
    }
    room_.add();
    // Lines as the cache reader cuts them: at each line feed, the last one without; each is
    // checked for UTF-8 there, as the row reader needs.
    for (std::string_view rest :
         {std::string_view(chunk.carried), std::string_view(chunk.text).substr(chunk.from, chunk.to - chunk.from)})
      while (!failure && !rest.empty()) {
        const std::size_t lf = std::min(rest.find('\n'), rest.size());
        auto line = cache_line(rest.substr(0, lf));
        rest.remove_prefix(std::min(lf + 1, rest.size()));
        if (!line) failure = std::move(line.error());
        else counter.add_line(*line, market_name_);
      }
    // Only blocks go back (a chunk of a carried line alone has none), and no more than wait in the
    // queue, or the blocks they displaced would pile up here.
    std::lock_guard lock(mutex_);
    if (chunk.text.has_room() && spent_.size() < limit_) spent_.push_back(std::move(chunk.text));
  }
  std::lock_guard lock(mutex_);
  counted_.merge(counter);
  if (failure && !failure_) failure_ = std::move(failure);
}

Result<TranslationDownloadFacets> LineFacets::finish() {
  if (!carry_.empty()) {
    Chunk last;
    last.carried = std::move(carry_);
    send(std::move(last));
  }
  close();
  if (failure_) return std::unexpected(std::move(*failure_));
  return counted_.finish();
}

}  // namespace velmorada::translations
