/*
 * Turns the dispatcher's callback into a blocking call: the callback stores the answer under a
 * mutex, and the caller waits for it.
 */
#include "support/invoke.hpp"

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace velmorada::testing {

Invocation invoke(std::string_view name, Json args, std::shared_ptr<app::App> app, std::chrono::seconds timeout,
                  bool bytes) {
  struct Shared {
    std::mutex m;
    std::condition_variable cv;
    std::optional<dispatch::Answer> answer;
    int replies = 0;
  };
  // Shared ownership keeps the state alive for a callback that arrives after the wait has timed
  // out and thrown.
  auto shared = std::make_shared<Shared>();
  Invocation out;
  out.handled = dispatch::dispatch(name, std::move(args), bytes, std::move(app), [shared](dispatch::Answer a) {
    std::lock_guard lock(shared->m);
    ++shared->replies;
    shared->answer = std::move(a);
    shared->cv.notify_all();
  });
  if (!out.handled) return out;
  // Locked only after dispatch returns, so a callback run inside dispatch can take the mutex; the
  // predicate then sees its answer at once.
  std::unique_lock lock(shared->m);
  if (!shared->cv.wait_for(lock, timeout, [&] { return shared->answer.has_value(); }))
    throw std::runtime_error("command did not answer in time");
  out.ok = shared->answer->ok;
  out.json = shared->answer->json;
  return out;
}

}  // namespace velmorada::testing
