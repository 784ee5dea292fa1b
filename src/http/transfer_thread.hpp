#pragma once
// A streamed transfer that runs, with its TLS, on a thread of its own and hands its body over in
// blocks (wire::ChunkQueue), so the thread that reads the body overlaps the receiving instead of
// taking turns with it. Every reader of a result file fetches it through this.
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "http/error.hpp"
#include "http/http.hpp"
#include "wire/chunk_queue.hpp"

namespace velmorada::http {

class TransferThread {
 public:
  // Starts the transfer of `req`. The body of a status outside 200..299 is not handed over.
  explicit TransferThread(Request req);
  // However the reader leaves (a handler may throw), the transfer is ended and waited for.
  ~TransferThread();
  TransferThread(const TransferThread&) = delete;
  TransferThread& operator=(const TransferThread&) = delete;

  // The next block of the body in order; none at its end, or once stop() was called. Give each
  // block back with recycle() when done with it, so blocks go round instead of being made anew.
  std::optional<wire::Block> take() { return queue_.take(); }
  void recycle(wire::Block block) { queue_.recycle(std::move(block)); }
  // No more blocks are wanted: the transfer ends at its next chunk or, while it still connects or
  // waits for its head, within about a second.
  void stop() { queue_.stop(); }
  // The response's status, once its head has arrived (always before its first block).
  std::optional<long> status() const;
  // Waits for the end of the transfer: its status, or its failure as perform_streaming answers.
  // A transfer ended by stop() answers its status (0 when stopped before its head).
  std::expected<long, Error> finish();

 private:
  Request req_;
  wire::ChunkQueue queue_;
  mutable std::mutex status_mutex_;
  std::optional<long> status_;
  std::expected<long, Error> outcome_ = 0L;
  std::thread thread_;
};

}  // namespace velmorada::http
