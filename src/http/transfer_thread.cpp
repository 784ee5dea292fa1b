#include "http/transfer_thread.hpp"

#include "wire/cores.hpp"

namespace velmorada::http {

TransferThread::TransferThread(Request req) : req_(std::move(req)) {
  thread_ = std::thread([this] {
    wire::run_as_bulk_work();
    auto on_status = [this](long status) {
      std::lock_guard lock(status_mutex_);
      status_ = status;
      return status >= 200 && status <= 299;
    };
    // A stop ends the transfer also before its first chunk, while it connects or awaits the head.
    outcome_ = perform_streaming(
        req_, on_status, [this](std::string_view chunk) { return queue_.put(chunk); },
        [this] { return !queue_.stopped(); });
    queue_.close();
  });
}

TransferThread::~TransferThread() {
  if (!thread_.joinable()) return;
  queue_.stop();
  thread_.join();
}

std::optional<long> TransferThread::status() const {
  std::lock_guard lock(status_mutex_);
  return status_;
}

std::expected<long, Error> TransferThread::finish() {
  if (thread_.joinable()) {
    // Blocks still waiting are not wanted any more; the transfer may be waiting for room for them.
    while (std::optional<wire::Block> block = queue_.take()) queue_.recycle(std::move(*block));
    thread_.join();
  }
  return outcome_;
}

}  // namespace velmorada::http
