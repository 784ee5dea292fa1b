#include "dialog_answers.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <filesystem>

namespace velmorada::testing {

void DialogAnswers::start() { g_timeout_add(50, reinterpret_cast<GSourceFunc>(&DialogAnswers::poll), this); }

int DialogAnswers::poll(void* self) {
  auto* me = static_cast<DialogAnswers*>(self);
  if (me->accepting_) me->finish_accepting();
  else me->answer_next();
  return G_SOURCE_CONTINUE;
}

// The folder changes asynchronously; click Save once the chooser shows the chosen file (or after a
// few seconds, so a chooser that never does fails the test instead of hanging it).
void DialogAnswers::finish_accepting() {
  auto& a = *accepting_;
  char* current = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(a.dialog));
  const bool ready = current && a.path == current;
  g_free(current);
  if (!ready && ++a.ticks < 100) return;
  if (GtkWidget* save = gtk_dialog_get_widget_for_response(GTK_DIALOG(a.dialog), GTK_RESPONSE_ACCEPT))
    gtk_button_clicked(GTK_BUTTON(save));
  else gtk_dialog_response(GTK_DIALOG(a.dialog), GTK_RESPONSE_ACCEPT);
  g_object_unref(a.dialog);
  accepting_.reset();
}

namespace {

// Whether the chooser's current filter lets `name` through, judged by its name and the type its
// name suggests, as the chooser judges a file in the folder it lists.
bool filter_accepts(GtkFileChooser* fc, const char* name) {
  GtkFileFilter* filter = gtk_file_chooser_get_filter(fc);
  if (!filter) return true;
  char* type = g_content_type_guess(name, nullptr, 0, nullptr);
  char* mime = g_content_type_get_mime_type(type);
  GtkFileFilterInfo info{};
  info.contains = static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_FILENAME | GTK_FILE_FILTER_DISPLAY_NAME |
                                                  GTK_FILE_FILTER_MIME_TYPE);
  info.filename = name;
  info.display_name = name;
  info.mime_type = mime;
  const bool accepts = gtk_file_filter_filter(filter, &info);
  g_free(mime);
  g_free(type);
  return accepts;
}

// A chooser may be shown again once answered (the shell keeps one per window): its mark lasts
// until it hides.
void mark_answered(GtkWidget* dialog) {
  g_object_set_data(G_OBJECT(dialog), "answered", GINT_TO_POINTER(1));
  if (g_object_get_data(G_OBJECT(dialog), "watched")) return;
  g_object_set_data(G_OBJECT(dialog), "watched", GINT_TO_POINTER(1));
  g_signal_connect(dialog, "hide",
                   G_CALLBACK(+[](GtkWidget* w, gpointer) { g_object_set_data(G_OBJECT(w), "answered", nullptr); }),
                   nullptr);
}

}  // namespace

void DialogAnswers::answer_next() {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* dialog = nullptr;
  for (GList* l = windows; l && !dialog; l = l->next) {
    auto* w = GTK_WIDGET(l->data);
    if (GTK_IS_FILE_CHOOSER_DIALOG(w) && gtk_widget_get_visible(w) && !g_object_get_data(G_OBJECT(w), "answered"))
      dialog = w;
  }
  g_list_free(windows);
  if (!dialog) return;
  GtkFileChooser* fc = GTK_FILE_CHOOSER(dialog);
  // The chooser learns its folder asynchronously after it is shown: note it once it is known (or
  // after a few seconds, so a chooser that never knows one fails the test instead of hanging it).
  char* folder = gtk_file_chooser_get_current_folder(fc);
  if (!folder && ++folder_ticks_ < 100) return;
  folder_ticks_ = 0;

  // One dialog per turn: answering it destroys it and the windows it owns.
  mark_answered(dialog);
  nlohmann::ordered_json seen = nlohmann::ordered_json::object();
  const bool saving = gtk_file_chooser_get_action(fc) == GTK_FILE_CHOOSER_ACTION_SAVE;
  // Only a save dialog has a name to propose; an open dialog (a page's file input) has none.
  char* name = saving ? gtk_file_chooser_get_current_name(fc) : nullptr;
  seen["currentName"] = name ? name : "";
  g_free(name);
  seen["folder"] = folder ? folder : "";
  g_free(folder);
  nlohmann::ordered_json filters = nlohmann::ordered_json::array();
  GSList* list = gtk_file_chooser_list_filters(fc);
  for (GSList* f = list; f; f = f->next) filters.push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(f->data)));
  g_slist_free(list);
  seen["filters"] = filters;
  seen["overwriteConfirmation"] = static_cast<bool>(gtk_file_chooser_get_do_overwrite_confirmation(fc));
  seen["save"] = saving;
  seen["modal"] = static_cast<bool>(gtk_window_get_modal(GTK_WINDOW(dialog)));
  if (!saving) {
    // What a page's file input asked for: one file or several, and the kinds of file.
    seen["title"] = gtk_window_get_title(GTK_WINDOW(dialog)) ? gtk_window_get_title(GTK_WINDOW(dialog)) : "";
    nlohmann::ordered_json accepts = nlohmann::ordered_json::object();
    for (const char* sample : {"products.csv", "notes.json"}) accepts[sample] = filter_accepts(fc, sample);
    seen["accepts"] = accepts;
  }
  seen_.push_back(seen);

  std::string answer = answers_.empty() ? "cancel" : answers_.front();
  if (!answers_.empty()) answers_.pop_front();
  std::fprintf(stderr, "[driver] answering a file chooser: %s\n", answer.c_str());
  if (answer.rfind("accept:", 0) == 0) {
    std::filesystem::path chosen(answer.substr(7));
    if (saving) {
      // The whole path goes into the name, as a user may type it: moving the chooser to another folder
      // while it still loads the icons of the one it opened in trips an assertion inside GTK 3.
      gtk_file_chooser_set_current_name(fc, chosen.c_str());
    } else {
      gtk_file_chooser_select_filename(fc, chosen.c_str());
    }
    accepting_ = Accepting{GTK_WIDGET(g_object_ref(dialog)), chosen.string()};
  } else {
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  }
}

}  // namespace velmorada::testing
