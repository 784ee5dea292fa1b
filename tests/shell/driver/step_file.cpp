/*
 * Sends each line to the text its latest marker chose, a step's body, a section or the shared
 * prelude, and joins prelude and steps at the end.
 */
#include "step_file.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace velmorada::testing {

StepFile read_step_files(const std::vector<std::string>& paths) {
  StepFile file;
  std::string prelude;
  const std::string step_marker = "//// step: ";
  const std::string section_marker = "//// section: ";
  for (const auto& path : paths) {
    std::ifstream in(path);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", path.c_str());
      std::exit(2);
    }
    // Null again for each file, so lines above a file's first marker are dropped.
    std::string* target = nullptr;
    std::string line;
    while (std::getline(in, line)) {
      if (line == "//// prelude") {
        target = &prelude;
      } else if (line.rfind(step_marker, 0) == 0) {
        std::istringstream words(line.substr(step_marker.size()));
        Step s;
        words >> s.name;
        std::string opt;
        while (words >> opt)
          if (opt.rfind("world=", 0) == 0) s.world = opt.substr(6);
          else if (opt == "then=load") s.then_load = true;
        file.steps.push_back(std::move(s));
        // Points into the vector, which the next push_back may move; that push_back is followed by
        // a new assignment here.
        target = &file.steps.back().body;
      } else if (line.rfind(section_marker, 0) == 0) {
        target = &file.sections[line.substr(section_marker.size())];
      } else if (target) {
        *target += line + "\n";
      }
    }
  }
  // Runs after the last file, so a later file's prelude reaches earlier files' steps too.
  for (auto& s : file.steps) s.body = prelude + s.body;
  return file;
}

}  // namespace velmorada::testing
