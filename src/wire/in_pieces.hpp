#pragma once
// Work over a long run of independent items, cut into consecutive pieces that threads do side by
// side, with the pieces' results handed back in item order: whatever each piece adds up then joins
// into what one pass over the items would have made.
#include <algorithm>
#include <cstddef>
#include <future>
#include <type_traits>
#include <vector>

namespace velmorada::wire {

// `work(first, last)` for each of `pieces` consecutive ranges of [0, count), as even as they cut
// (fewer when there are fewer items); the first on the calling thread, each other on a thread of
// its own. Their results in range order. Every piece has ended when this returns, also when one
// throws; the first exception in range order then leaves this call.
template <class F>
auto in_pieces(std::size_t count, std::size_t pieces, F work) {
  using Result = std::invoke_result_t<F&, std::size_t, std::size_t>;
  pieces = std::clamp<std::size_t>(pieces, 1, std::max<std::size_t>(count, 1));
  auto bound = [&](std::size_t i) { return count * i / pieces; };
  std::vector<std::future<Result>> others;  // each waits for its thread when dropped
  others.reserve(pieces - 1);
  for (std::size_t i = 1; i < pieces; ++i)
    others.push_back(
        std::async(std::launch::async, [&work, first = bound(i), last = bound(i + 1)] { return work(first, last); }));
  std::vector<Result> out;
  out.reserve(pieces);
  out.push_back(work(bound(0), bound(1)));
  for (auto& f : others) out.push_back(f.get());
  return out;
}

}  // namespace velmorada::wire
