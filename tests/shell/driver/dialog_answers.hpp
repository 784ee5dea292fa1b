#pragma once
// Answers the shell's native file chooser dialogs from a test, in the order given: "cancel", or
// "accept:PATH" (a save dialog is pointed at PATH and Save is clicked; an open dialog, as a page's
// file input shows, gets PATH selected and Open clicked, as a user would). Notes what each dialog
// offered. Runs on the GTK main loop; call start() once the window exists.
#include <deque>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

typedef struct _GtkWidget GtkWidget;

namespace velmorada::testing {

class DialogAnswers {
 public:
  explicit DialogAnswers(std::deque<std::string> answers = {}) : answers_(std::move(answers)) {}
  void add(std::string answer) { answers_.push_back(std::move(answer)); }
  void start();
  // One object per dialog seen: currentName, folder, filters, overwriteConfirmation, save, modal;
  // an open dialog also its title and whether its filter takes a CSV and a JSON file ("accepts").
  const nlohmann::ordered_json& seen() const { return seen_; }

 private:
  static int poll(void* self);
  void answer_next();
  void finish_accepting();

  struct Accepting {
    GtkWidget* dialog;
    std::string path;
    int ticks = 0;
  };
  std::deque<std::string> answers_;
  std::optional<Accepting> accepting_;
  int folder_ticks_ = 0;
  nlohmann::ordered_json seen_ = nlohmann::ordered_json::array();
};

}  // namespace velmorada::testing
