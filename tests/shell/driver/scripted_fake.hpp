#pragma once
// The store a road scripts in its "fake" section, set on the fake Admin API:
//
//   {"graphql": {rootField: ANSWER}, "files": {path: text}}
//
// ANSWER is the `data` of one reply, a list of them (answered in order, the last one repeating),
// or {"$when": [{"after": [rootField, ...], "data": data or [data, ...]}, ...]}: the last entry
// all of whose root fields the store has been asked so far answers, its list counted from its own
// first answer. This is how a store's answers change with what the user did (a bulk operation
// listed once it was started), whatever the interface's polling pace. A root field named n times
// in "after" must have been asked n times (the second of two import steps started). An entry may
// also hold "if": {ARGUMENT: VALUE, ...}: it answers only requests whose root field has those
// arguments ($variables resolved), so one root field answers each owner type or page size its own
// (the entry for any request goes first, the later one that fits wins).
//
// Inside the data, a text "$ask:FIELD.ARG" stands for argument ARG of the latest request of root
// field FIELD (the platform lists a bulk operation with the query it was started with;
// "$ask:FIELD.ARG@N": of the N-th such request, counting from 1), and
// "$staged:KEY" for a staged-upload target with that key, whose upload the fake keeps
// (FakeAdmin::uploaded_file). Files are served with GET at https://storage.test{path}.
//
// Roads that walk the same store script it once, in a JSON file beside them that the section names
// with "store": "FILE". The file holds "graphql" and "files" as above, answered unless the road
// scripts the same root field or path itself, and "parts": named pieces of data. Anywhere in the
// answers or files, {"$part": NAME} stands for the part NAME (the road's own "parts" first), and
// any other members of that object are laid over it ({"$part": "export", "status": "RUNNING"}).
#include <filesystem>
#include <string>

namespace velmorada::testing {

class FakeAdmin;

// Exits the process with status 2 when the section is not such JSON. A store file it names is read
// from `road_folder`.
void script_fake(FakeAdmin& fake, const std::string& section, const std::filesystem::path& road_folder);

}  // namespace velmorada::testing
