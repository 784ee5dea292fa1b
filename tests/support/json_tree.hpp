#pragma once
// A parsed value as nlohmann's tree, a repeated key holding its last value as there: what the
// reader's tests and benchmark compare with nlohmann's own parse of the same text.
#include <string>

#include <nlohmann/json.hpp>

#include "wire/json_value.hpp"

namespace velmorada::testing {

inline nlohmann::json as_nlohmann(const wire::JValue& v) {
  using Kind = wire::JValue::Kind;
  switch (v.kind) {
    case Kind::Null: return nullptr;
    case Kind::False: return false;
    case Kind::True: return true;
    case Kind::Int: return v.i;
    case Kind::UInt: return v.u;
    case Kind::Float: return v.d;
    case Kind::String: return std::string(v.string());
    case Kind::Array: {
      auto out = nlohmann::json::array();
      for (const auto& e : v.array()) out.push_back(as_nlohmann(e));
      return out;
    }
    case Kind::Object: {
      auto out = nlohmann::json::object();
      for (const auto& m : v.object()) out[std::string(m.key)] = as_nlohmann(m.value);
      return out;
    }
  }
  return nullptr;
}

}  // namespace velmorada::testing
