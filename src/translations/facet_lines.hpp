#pragma once
// The facets of a cache file's lines counted on worker threads while the file arrives: each block
// of the body goes to the workers as it is, up to its last line feed (the start of a line it ends
// in is carried over and goes with the next block, joined to the rest of that line), so the thread
// that hands the body over neither copies it nor looks at single lines, and wakes a worker once a
// block; each worker cuts and counts its chunks with a counter of its own, and the counters are
// merged at the end. Facets do not depend on the order of the rows, so neither the chunks' order
// nor the workers' changes them.
#include <semaphore.h>

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "error/error.hpp"
#include "translations/facets.hpp"
#include "wire/block.hpp"

namespace velmorada::translations {

class LineFacets {
 public:
  LineFacets(std::optional<std::string> market_name, unsigned workers);
  ~LineFacets();
  LineFacets(const LineFacets&) = delete;
  LineFacets& operator=(const LineFacets&) = delete;

  // The next block of the body, as fetched. Answers a block the workers are done with, for the
  // transfer to fill again (empty when none is), so the blocks go round instead of being made anew.
  wire::Block add(wire::Block block);
  // After the last line: the facets of them all, or the failure of a line that the cache could not
  // be read back with (as the cache reader words it).
  Result<TranslationDownloadFacets> finish();

 private:
  // One block's lines: the line it ends that an earlier block began, gathered in `carried`, and
  // those of text[from, to); each with its line feed but maybe the last of the body.
  struct Chunk {
    std::string carried;
    wire::Block text;
    std::size_t from = 0;
    std::size_t to = 0;
  };
  // A number of things one side has made and the other waits for. A semaphore, not a condition
  // variable: glibc's signal may wait until the waiters it woke before have run, so the thread
  // that hands the body on would stall behind workers not yet on a core while the transfer waits
  // for it.
  class Count {
   public:
    explicit Count(std::size_t n);
    ~Count();
    Count(const Count&) = delete;
    Count& operator=(const Count&) = delete;
    void add(std::size_t n = 1);
    void take();

   private:
    sem_t sem_;
  };

  void send(Chunk chunk);
  void work();
  // No more chunks: each worker counts what is left and ends.
  void close();

  const std::optional<std::string> market_name_;
  const std::size_t limit_;  // chunks that may wait at a time: a block for each worker
  std::string carry_;        // the start of a line the last block ended in
  std::mutex mutex_;         // guards chunks_, spent_, counted_ and failure_
  std::deque<Chunk> chunks_;
  std::vector<wire::Block> spent_;  // texts of chunks counted
  FacetCounter counted_;            // the workers' counters, merged as each ends
  std::optional<AppError> failure_;
  std::vector<std::thread> threads_;
  Count ready_{0};  // chunks in chunks_, and then one end for each worker
  Count room_;      // chunks that may still be sent before one is taken
};

}  // namespace velmorada::translations
