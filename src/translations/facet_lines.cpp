#include "translations/facet_lines.hpp"

#include <algorithm>

#include "translations/cache_reader.hpp"
#include "translations/rows.hpp"

namespace velmorada::translations {

LineFacets::LineFacets(std::optional<std::string> market_name, unsigned workers)
    : market_name_(std::move(market_name)) {
  workers = std::max(workers, 1u);
  limit_ = 2 * workers;
  for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

LineFacets::~LineFacets() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void LineFacets::add(std::string_view raw) {
  filling_.append(raw);
  filling_ += '\n';
  if (filling_.size() >= kChunkBytes) send();
}

void LineFacets::send() {
  std::unique_lock lock(mutex_);
  room_.wait(lock, [&] { return chunks_.size() < limit_; });
  chunks_.push_back(std::exchange(filling_, std::string()));
  wake_.notify_one();
}

void LineFacets::work() {
  FacetCounter counter;
  std::optional<AppError> failure;
  for (;;) {
    std::string chunk;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return closing_ || !chunks_.empty(); });
      if (chunks_.empty()) break;
      chunk = std::move(chunks_.front());
      chunks_.pop_front();
      room_.notify_one();
    }
    for (std::string_view rest = chunk; !failure && !rest.empty();) {
      const std::size_t lf = rest.find('\n');
      auto line = cache_line(rest.substr(0, lf));
      rest.remove_prefix(lf + 1);
      if (!line) failure = std::move(line.error());
      else if (auto resource = parse_resource_line(*line)) counter.add_resource(*resource, market_name_);
    }
  }
  std::lock_guard lock(mutex_);
  counted_.merge(counter);
  if (failure && !failure_) failure_ = std::move(failure);
}

Result<TranslationDownloadFacets> LineFacets::finish() {
  if (!filling_.empty()) send();
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
  threads_.clear();
  if (failure_) return std::unexpected(std::move(*failure_));
  return counted_.finish();
}

}  // namespace velmorada::translations
