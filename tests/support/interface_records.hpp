#pragma once
// The TypeScript text of every record the interface exchanges with the native commands, written
// from their record tables: what ui/src/lib/generated/records.ts must hold.
#include <string>

namespace velmorada::testing {

inline constexpr const char* kInterfaceRecordsPath = "ui/src/lib/generated/records.ts";

std::string interface_records_ts();

}  // namespace velmorada::testing
