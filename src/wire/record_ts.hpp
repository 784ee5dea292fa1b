/*
 * Builds the declarations by walking record tables. add() first goes through a record's members,
 * looking inside optionals and lists, and only then writes its own interface, so text_ receives
 * whole interfaces, never one inside another. done_ holds the names already taken and is shared by
 * all add() calls on one writer.
 */
#pragma once
// The TypeScript interface of a record table: what the interface's code sees of a record's JSON.
// A record's nested records are emitted before it, each once.
#include <set>
#include <string>
#include <string_view>

#include "wire/record.hpp"

namespace velmorada::wire {

class TypeScriptWriter {
 public:
  template <Described T>
  void add() {
    constexpr auto t = table_of<T>();
    // The name goes in before the members are walked, so a record that reaches itself through a
    // list ends here instead of recursing forever.
    if (!done_.insert(std::string(t.name)).second) return;
    std::apply([&](const auto&... f) { (add_nested(f), ...); }, t.fields);
    text_ += "export interface ";
    text_ += t.name;
    text_ += " {\n";
    std::apply([&](const auto&... f) { (add_member(f), ...); }, t.fields);
    text_ += "}\n\n";
  }

  // The text so far, without the blank line after the last interface.
  std::string text() const { return text_.empty() ? text_ : text_.substr(0, text_.size() - 1); }

 private:
  template <class M>
  void add_type_records() {
    if constexpr (Described<M>) add<M>();
    else if constexpr (is_optional<M>::value || is_vector<M>::value) add_type_records<typename M::value_type>();
  }

  template <class T, class M>
  void add_nested(const Field<T, M>&) {
    add_type_records<M>();
  }

  template <class M>
  static std::string type_of() {
    if constexpr (Described<M>) return std::string(table_of<M>().name);
    else if constexpr (is_optional<M>::value) return type_of<typename M::value_type>() + " | null";
    else if constexpr (is_vector<M>::value) {
      std::string e = type_of<typename M::value_type>();
      // A union needs brackets before "[]": a list of optional strings gives "(string | null)[]",
      // while "string | null[]" would mean a string or a list of nulls.
      return (e.find(' ') == std::string::npos ? e : "(" + e + ")") + "[]";
    } else if constexpr (is_string_map<M>::value) return "Record<string, " + type_of<typename M::mapped_type>() + ">";
    else if constexpr (std::is_same_v<M, std::string>) return "string";
    else if constexpr (std::is_same_v<M, bool>) return "boolean";
    else if constexpr (std::is_arithmetic_v<M>) return "number";
    else if constexpr (std::is_same_v<M, Json>) return "unknown";
    else static_assert(sizeof(M) == 0, "no TypeScript type for this member type");
  }

  template <class T, class M>
  void add_member(const Field<T, M>& f) {
    bool may_be_missing = f.absent == Absent::Omit || f.absent == Absent::OmitEmpty || f.absent == Absent::OmitFalse;
    std::string type;
    if constexpr (is_optional<M>::value) {
      // Under Omit an empty optional leaves its key out and null is not written, so an optional
      // bool gives "?: boolean" here but ": boolean | null" under Null.
      type = f.absent == Absent::Omit ? type_of<typename M::value_type>() : type_of<M>();
    } else {
      type = type_of<M>();
    }
    text_ += "  ";
    text_ += f.key;
    text_ += may_be_missing ? "?: " : ": ";
    text_ += type;
    text_ += ";\n";
  }

  std::set<std::string> done_;
  std::string text_;
};

}  // namespace velmorada::wire
