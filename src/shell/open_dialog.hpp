#pragma once
// The open dialog of a page's file input. WebKit's own handler builds a new GTK file chooser for
// every pick and shows it in the same turn of the main loop: 150–200 ms in which the window does
// not paint, most of it building the chooser's widgets (and, the first time in the process, the
// icon theme and the places sidebar's sources). This keeps one chooser per window instead, built
// at idle once the page has loaded, a part per turn of the main loop, and shows it again for every
// pick, set up as WebKit sets up its own: the title, modal over the window, the input's accept
// filter, one file or several, the file already chosen. Kept, it opens where the last pick left it.
// Event-loop thread only.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstddef>

namespace velmorada::shell {

class OpenDialog {
 public:
  explicit OpenDialog(GtkWindow* parent) : parent_(parent) {}
  ~OpenDialog();
  OpenDialog(const OpenDialog&) = delete;
  OpenDialog& operator=(const OpenDialog&) = delete;

  // Starts building the chooser at idle, a step per turn of the main loop.
  void prepare();
  // Shows the chooser for `request` and answers it when the user does. False when a pick is
  // still being answered (WebKit's own handler then takes the request).
  bool run(WebKitFileChooserRequest* request);

 private:
  static gboolean next_step(gpointer self);
  static void on_response(GtkNativeDialog* dialog, gint response, gpointer self);
  void build();

  GtkWindow* parent_;
  GtkFileChooserNative* chooser_ = nullptr;
  GtkWidget* dialog_ = nullptr;                  // the chooser's own window, which it owns
  GtkFileFilter* any_file_ = nullptr;            // for an input without an accept list
  WebKitFileChooserRequest* request_ = nullptr;  // the pick being answered, referenced
  guint step_source_ = 0;
  std::size_t step_ = 0;
};

}  // namespace velmorada::shell
