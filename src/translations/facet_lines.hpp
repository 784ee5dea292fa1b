#pragma once
// The facets of a cache file's lines counted on worker threads while the lines arrive: the lines
// go out in chunks of about 256 KiB, each worker counts its chunks with a counter of its own, and
// the counters are merged at the end. Facets do not depend on the order of the rows, so neither
// the chunks' order nor the workers' changes them.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "error.hpp"
#include "translations/facets.hpp"

namespace velmorada::translations {

class LineFacets {
 public:
  LineFacets(std::optional<std::string> market_name, unsigned workers);
  ~LineFacets();
  LineFacets(const LineFacets&) = delete;
  LineFacets& operator=(const LineFacets&) = delete;

  // One line as fetched, without its line feed.
  void add(std::string_view raw);
  // After the last line: the facets of them all, or the failure of a line that the cache could not
  // be read back with (as the cache reader words it).
  Result<TranslationDownloadFacets> finish();

 private:
  static constexpr std::size_t kChunkBytes = 256 * 1024;
  void send();
  void work();

  const std::optional<std::string> market_name_;
  std::string filling_;  // whole lines, each followed by a line feed
  std::mutex mutex_;
  std::condition_variable wake_;  // a chunk for the workers, or the end
  std::condition_variable room_;  // a chunk taken
  std::deque<std::string> chunks_;
  std::size_t limit_ = 2;
  bool closing_ = false;
  FacetCounter counted_;  // the workers' counters, merged as each ends
  std::optional<AppError> failure_;
  std::vector<std::thread> threads_;
};

}  // namespace velmorada::translations
