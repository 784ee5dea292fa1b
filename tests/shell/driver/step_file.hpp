#pragma once
// Step files of the real-window test drivers: sections that begin with a line
// "//// step: NAME [world=W] [then=load]" hold async function bodies run in the page one after
// another; "//// prelude" holds helpers put in front of every step (the preludes of several files
// are joined in file order); "//// section: NAME" holds text the driver reads itself.
#include <map>
#include <string>
#include <vector>

namespace velmorada::testing {

struct Step {
  std::string name;
  std::string world;       // script world; empty for the page's own
  std::string body;        // prelude + the step's own text
  bool then_load = false;  // the step navigates: the next one waits for the next finished load
};

struct StepFile {
  std::vector<Step> steps;
  std::map<std::string, std::string> sections;
};

// Exits the process with status 2 when a file cannot be read.
StepFile read_step_files(const std::vector<std::string>& paths);

}  // namespace velmorada::testing
