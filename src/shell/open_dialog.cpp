#include "shell/open_dialog.hpp"

#include <iterator>
#include <vector>

namespace velmorada::shell {
namespace {

// What the first chooser of the process pays once, each in a turn of its own so that no turn
// holds the main thread long: the icon theme's index, then a places sidebar (the volume monitor,
// the bookmarks, the sidebar's styles), then a chooser widget (its template and the widget types
// it holds). Each is built and dropped; the last step builds the chooser that is kept.
void load_icon_theme() { gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), "folder"); }

void build_and_drop(GtkWidget* widget) {
  g_object_ref_sink(widget);
  gtk_widget_destroy(widget);
  g_object_unref(widget);
}

void warm_places_sidebar() { build_and_drop(gtk_places_sidebar_new()); }

void warm_chooser_widget() { build_and_drop(gtk_file_chooser_widget_new(GTK_FILE_CHOOSER_ACTION_OPEN)); }

using Step = void (*)();
constexpr Step kWarmSteps[] = {load_icon_theme, warm_places_sidebar, warm_chooser_widget};

// The dialog a chooser shows: GTK makes it, hidden, as the chooser is made, and names it nowhere
// but among the toplevel windows, as the one that was not there before.
GtkWidget* new_chooser_dialog(GList* before) {
  GList* now = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = now; l && !found; l = l->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && !g_list_find(before, l->data)) found = GTK_WIDGET(l->data);
  g_list_free(now);
  return found;
}

}  // namespace

OpenDialog::~OpenDialog() {
  if (step_source_) g_source_remove(step_source_);
  if (chooser_) {
    g_signal_handlers_disconnect_by_data(chooser_, this);
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser_));
    g_object_unref(chooser_);
  }
  if (any_file_) g_object_unref(any_file_);
  if (request_) {
    webkit_file_chooser_request_cancel(request_);
    g_object_unref(request_);
  }
}

void OpenDialog::prepare() {
  if (step_source_ || chooser_) return;
  step_source_ = g_idle_add_full(G_PRIORITY_LOW, &OpenDialog::next_step, this, nullptr);
}

gboolean OpenDialog::next_step(gpointer self) {
  auto* me = static_cast<OpenDialog*>(self);
  if (me->step_ < std::size(kWarmSteps)) {
    kWarmSteps[me->step_++]();
    return G_SOURCE_CONTINUE;
  }
  if (!me->chooser_) {
    me->build();
    return G_SOURCE_CONTINUE;
  }
  // A turn of its own for the styles and sizes of the dialog's widgets, worked out on its first
  // show otherwise.
  if (me->dialog_) {
    gtk_widget_realize(me->dialog_);
    gtk_widget_get_preferred_size(me->dialog_, nullptr, nullptr);
  }
  me->step_source_ = 0;
  return G_SOURCE_REMOVE;
}

void OpenDialog::build() {
  if (chooser_) return;
  any_file_ = GTK_FILE_FILTER(g_object_ref_sink(gtk_file_filter_new()));
  gtk_file_filter_add_pattern(any_file_, "*");
  GList* before = gtk_window_list_toplevels();
  chooser_ = gtk_file_chooser_native_new("Select File", parent_, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  dialog_ = new_chooser_dialog(before);
  g_list_free(before);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser_), TRUE);
  g_signal_connect(chooser_, "response", G_CALLBACK(&OpenDialog::on_response), this);
}

bool OpenDialog::run(WebKitFileChooserRequest* request) {
  if (request_) return false;
  if (step_source_) {
    g_source_remove(step_source_);
    step_source_ = 0;
  }
  build();
  GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser_);
  const bool several = webkit_file_chooser_request_get_select_multiple(request);
  gtk_native_dialog_set_title(GTK_NATIVE_DIALOG(chooser_), several ? "Select Files" : "Select File");
  gtk_file_chooser_set_select_multiple(fc, several);
  // The input's accept list (the filter belongs to the request), or every file when it has none: a
  // chooser kept from an earlier pick still holds that pick's filter, and takes no null filter.
  GtkFileFilter* accept = webkit_file_chooser_request_get_mime_types_filter(request);
  gtk_file_chooser_set_filter(fc, accept ? accept : any_file_);
  gtk_file_chooser_unselect_all(fc);
  if (const gchar* const* chosen = webkit_file_chooser_request_get_selected_files(request); chosen && chosen[0])
    gtk_file_chooser_select_filename(fc, chosen[0]);
  request_ = WEBKIT_FILE_CHOOSER_REQUEST(g_object_ref(request));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser_));
  return true;
}

void OpenDialog::on_response(GtkNativeDialog* dialog, gint response, gpointer self) {
  auto* me = static_cast<OpenDialog*>(self);
  WebKitFileChooserRequest* request = me->request_;
  me->request_ = nullptr;
  if (!request) return;
  GSList* files = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog)) : nullptr;
  if (files) {
    std::vector<const gchar*> paths;
    for (GSList* f = files; f; f = f->next) paths.push_back(static_cast<const gchar*>(f->data));
    paths.push_back(nullptr);
    webkit_file_chooser_request_select_files(request, paths.data());
    g_slist_free_full(files, g_free);
  } else {
    webkit_file_chooser_request_cancel(request);
  }
  g_object_unref(request);
}

}  // namespace velmorada::shell
