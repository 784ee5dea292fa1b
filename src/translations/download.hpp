#pragma once
// Fetching a finished export's result file into its cache file: the body goes chunk by chunk into
// a partial file of its own, which is renamed onto the cache path only once complete, so a reader
// never sees half a file.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string_view>

#include "error/error.hpp"
#include "wire/block.hpp"

namespace velmorada::translations {

// One GET of the signed result URL (no token, no header of ours), written through
// unique_partial_path(cache_path) and renamed onto `cache_path`. The number of bytes written.
// With `on_body`, the body's blocks go there too, in order, each once it is in the file (on
// another thread than the transfer's), so whatever the file is read for is done in the same pass;
// it answers a block it is done with (or an empty one), which the transfer fills again.
Result<std::uint64_t> fetch_jsonl_to_temp(std::string_view url, const std::filesystem::path& cache_path,
                                          const std::function<wire::Block(wire::Block block)>& on_body = {});

}  // namespace velmorada::translations
