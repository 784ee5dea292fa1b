/*
 * Builds a window and its web view, wires them to the command bridge, and takes them apart again
 * whichever side ends first. Opening installs the bridge's content manager, creates the view
 * around it, connects the signals and only then loads the page. GTK may destroy the window while
 * the object lives on, so the destroy handler clears the shared pointers, and the destructor
 * treats null as already gone.
 */
#include "shell/window.hpp"

#include "shell/asset_path.hpp"
#include "shell/navigation.hpp"

namespace velmorada::shell {
namespace {

constexpr int kIconSize = 32;

// The window icon: 32 × 32 RGBA pixels, kept raw in the executable.
GdkPixbuf* window_icon(const AppContext& ctx) {
  // The lookup returns a reference that must be released here; a missing resource gives null and
  // the window simply gets no icon.
  GBytes* bytes = g_resource_lookup_data(ctx.shell_files, shell_file_path("icons/32x32.rgba").c_str(),
                                         G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!bytes) return nullptr;
  GdkPixbuf* icon = nullptr;
  // Raw pixels carry no header, so the length is the one check: 32 × 32 × 4 = 4096 bytes, in rows
  // of 128. Another size yields no icon. The pixbuf keeps its own reference to the bytes.
  if (g_bytes_get_size(bytes) == kIconSize * kIconSize * 4)
    icon = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, kIconSize, kIconSize, kIconSize * 4);
  g_bytes_unref(bytes);
  return icon;
}

// Ctrl+Q: the window closes as through its close button, which ends the program.
gboolean close_on_quit_key(GtkAccelGroup*, GObject* window, guint, GdkModifierType, gpointer) {
  // This asks for a close rather than destroying the window inside its own key handler. TRUE marks
  // the key as handled.
  gtk_window_close(GTK_WINDOW(window));
  return TRUE;
}

#ifndef VELMORADA_DEVTOOLS
// The web view's own menu (Back, Forward, Reload, …) would let a click reload the interface or
// leave it; in a text field it carries the editing commands, which are kept.
gboolean context_menu_only_in_text_fields(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult* hit,
                                          gpointer) {
  // TRUE suppresses the menu, FALSE lets WebKit show it.
  return webkit_hit_test_result_context_is_editable(hit) ? FALSE : TRUE;
}
#endif

}  // namespace

// The label is copied first and moved second; this relies on label_ being declared before bridge_,
// as members initialise in declaration order.
AppWindow::AppWindow(std::string label, const Router& router, HeldAnswers& held)
    : label_(label), bridge_(std::move(label), router, held) {}

// Handlers are disconnected before the window is destroyed, so the destroy handler can't run on a
// half-destroyed object or call on_closed_. Both pointers are null if the window was already
// closed or opening failed early.
AppWindow::~AppWindow() {
  bridge_.attach(nullptr);
  open_dialog_.reset();
  if (view_) g_signal_handlers_disconnect_by_data(view_, this);
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
}

Result<std::unique_ptr<AppWindow>> AppWindow::open(const WindowConfig& config, WindowSetup setup) {
  std::unique_ptr<AppWindow> w(new AppWindow(config.label, setup.router, setup.held_answers));
  w->on_closed_ = std::move(setup.on_closed);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // On failure neither view nor window exists yet, so only the content manager needs releasing by
  // hand.
  if (auto r = w->bridge_.install(content, setup.context, setup.page_scripts); !r) {
    g_object_unref(content);
    return std::unexpected(r.error());
  }
  w->view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", setup.web_context, "user-content-manager", content, nullptr));
  // The view holds its own reference from here on.
  g_object_unref(content);
  w->bridge_.attach(w->view_);
  guard_navigation(w->view_, setup.context.permissions, setup.app);

  WebKitSettings* settings = webkit_web_view_get_settings(w->view_);
#ifdef VELMORADA_DEVTOOLS
  webkit_settings_set_enable_developer_extras(settings, TRUE);
#else
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  g_signal_connect(w->view_, "context-menu", G_CALLBACK(context_menu_only_in_text_fields), nullptr);
#endif

  w->window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(w->window_, config.title.c_str());
  gtk_window_set_default_size(w->window_, config.width, config.height);
  if (GdkPixbuf* icon = window_icon(setup.context)) {
    gtk_window_set_icon(w->window_, icon);
    g_object_unref(icon);
  }
  // The container takes over the view's floating reference, so the view now lives and dies with
  // the window.
  gtk_container_add(GTK_CONTAINER(w->window_), GTK_WIDGET(w->view_));
  // The window's accelerators come before the page sees the key, in text fields too.
  GtkAccelGroup* accels = gtk_accel_group_new();
  gtk_accel_group_connect(accels, GDK_KEY_q, GDK_CONTROL_MASK, GtkAccelFlags(0),
                          g_cclosure_new(G_CALLBACK(close_on_quit_key), nullptr, nullptr));
  gtk_window_add_accel_group(w->window_, accels);
  g_object_unref(accels);
  // A page's file input opens the window's own chooser, built while the window is idle after the
  // page has loaded (see open_dialog.hpp).
  w->open_dialog_ = std::make_unique<OpenDialog>(w->window_);
  // Returning false, as when the chooser is gone, leaves the request to WebKit's default handling.
  g_signal_connect(w->view_, "run-file-chooser",
                   G_CALLBACK(+[](WebKitWebView*, WebKitFileChooserRequest* request, gpointer self) -> gboolean {
                     auto* me = static_cast<AppWindow*>(self);
                     return me->open_dialog_ && me->open_dialog_->run(request);
                   }),
                   w.get());
  g_signal_connect(w->view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     auto* me = static_cast<AppWindow*>(self);
                     if (event == WEBKIT_LOAD_FINISHED && me->open_dialog_) me->open_dialog_->prepare();
                   }),
                   w.get());
  // The pointers are cleared before on_closed_ is called, because the shell's callback looks for
  // windows whose pointer is still set and quits when it finds none. Called earlier, it would
  // count this window as open and the application would keep running.
  g_signal_connect(w->window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* me = static_cast<AppWindow*>(self);
                     me->open_dialog_.reset();
                     me->window_ = nullptr;
                     me->view_ = nullptr;
                     me->bridge_.attach(nullptr);
                     if (me->on_closed_) me->on_closed_();
                   }),
                   w.get());

  // Loading comes last, so the bridge, navigation guard and signal handlers are in place before
  // the page starts. The slash is added here: a configured "index.html" becomes the origin
  // followed by "/index.html".
  webkit_web_view_load_uri(w->view_, (std::string(kAppOrigin) + "/" + config.url).c_str());
  gtk_widget_show_all(GTK_WIDGET(w->window_));
  gtk_window_present(w->window_);
  return w;
}

}  // namespace velmorada::shell
