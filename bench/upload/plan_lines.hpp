#pragma once
// The JSON lines of a large generated import plan step, the same text for the same size in every
// process that makes it (the bench compares what the storage target received with it).
#include <cstddef>
#include <string>

namespace bench_upload {

// Product input lines until the text holds at least `bytes` bytes.
std::string plan_lines(std::size_t bytes);

}  // namespace bench_upload
