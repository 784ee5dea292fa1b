/*
 * Turns JSON into single-line text, replacing invalid UTF-8 instead of throwing.
 */
#include "records/records.hpp"

namespace velmorada::records {

std::string dump(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace velmorada::records
