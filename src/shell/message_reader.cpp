#include "shell/message_reader.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "shell/bridge.hpp"

namespace velmorada::shell {
namespace {

struct Job {
  std::string text;
  std::function<void(ParsedMessage)> then;
};

// One reader thread for the process, started by the first large message. It takes the texts in
// order and hands each result back to the event loop in the same order.
class Reader {
 public:
  void push(Job job) {
    std::lock_guard lock(m_);
    if (!started_) {
      std::thread([this] { serve(); }).detach();
      started_ = true;
    }
    jobs_.push_back(std::move(job));
    cv_.notify_one();
  }

 private:
  [[noreturn]] void serve() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(m_);
        cv_.wait(lock, [&] { return !jobs_.empty(); });
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      auto parsed = std::make_shared<ParsedMessage>(parse_bridge_message(std::move(job.text)));
      on_main_thread([parsed, then = std::move(job.then)] { then(std::move(*parsed)); });
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::deque<Job> jobs_;
  bool started_ = false;
};

Reader& reader() {
  static Reader* r = new Reader;  // lives as long as the process, like its thread
  return *r;
}

// Messages handed to the reader whose result has not yet been delivered; touched on the event-loop
// thread only. While any is out, a small message queues behind it to keep the order.
std::size_t g_out = 0;

}  // namespace

void read_message(std::string text, std::function<void(ParsedMessage)> then) {
  if (text.size() < kReadOffLoopFrom && g_out == 0) {
    then(parse_bridge_message(std::move(text)));
    return;
  }
  ++g_out;
  reader().push({std::move(text), [then = std::move(then)](ParsedMessage m) {
                   --g_out;
                   then(std::move(m));
                 }});
}

}  // namespace velmorada::shell
