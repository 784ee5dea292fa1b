/*
 * Serves the "save" command with a native GTK file chooser. `invoke` reads the options, shows the
 * chooser and returns at once; the reply is sent later, from the response handler. The folder
 * store made in `setup` links one save to the next: it proposes where a chooser starts and is told
 * which file was picked.
 */
#include "shell/plugins/dialog_plugin.hpp"

#include <gtk/gtk.h>

#include <filesystem>

#include "args/args.hpp"
#include "shell/bridge_message.hpp"

namespace velmorada::shell {
namespace {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

struct SaveOptions {
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  std::vector<FileFilter> filters;
};

// Reads in layers: `options` as plain JSON, then its fields, then each filter through an `Args` of
// its own. The first part that does not read ends it with an error.
Result<SaveOptions> read_options(const PluginCall& call) {
  args::Args a(call.name, &call.args);
  auto given = a.opt("options", wire::read_any);
  if (!given) return std::unexpected(std::move(given.error()));
  // Missing options count as an empty object, so title, path and filters are all optional. `Args`
  // is given a pointer, hence the named local.
  const Json options = std::move(*given).value_or(Json::object());
  args::Args o(call.name, &options);
  auto read = args::read_all(o.opt_text("title"), o.opt_text("defaultPath"), o.opt("filters", wire::read_any));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [title, default_path, given_filters] = std::move(*read);
  SaveOptions out{std::move(title), std::move(default_path), {}};
  const Json filters = std::move(given_filters).value_or(Json::array());
  if (!filters.is_array())
    return fail("invalid args `filters` for command `" + std::string(call.name) + "`: expected a list");
  for (const Json& f : filters) {
    args::Args fa(call.name, &f);
    auto filter = args::read_all(fa.text("name"), fa.text_list("extensions"));
    if (!filter) return std::unexpected(std::move(filter.error()));
    auto [name, extensions] = std::move(*filter);
    out.filters.push_back({std::move(name), std::move(extensions)});
  }
  return out;
}

// What an open dialog needs when it is answered.
struct Pending {
  dispatch::Reply reply;
  std::string kind;
  SaveFolders* folders;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  // Stays null when the user cancels or no file name comes back, and is still sent as a successful
  // answer.
  Json value;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (char* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      value = std::string(file);
      pending->folders->remember(pending->kind, file);
      g_free(file);
    }
  }
  pending->reply(ok_answer(value));
  // The response ends this dialog: the record goes, and so does the chooser reference that
  // `invoke` created.
  delete pending;
  g_object_unref(dialog);
}

// GLib returns null for a downloads folder that is not configured; the check leaves the field at
// its default.
FallbackFolders fallback_folders() {
  FallbackFolders out;
  if (const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) out.downloads = downloads;
  if (const char* home = g_get_home_dir()) out.home = home;
  return out;
}

}  // namespace

Result<void> DialogPlugin::setup(PluginHost& host) {
  window_ = host.window;
  std::optional<std::filesystem::path> file;
  // Without a data directory the store is still created, just with no file, because `invoke` uses
  // `folders_` unconditionally.
  if (auto dir = host.app->app_data_dir()) file = *dir / "save-folders.json";
  folders_ = std::make_unique<SaveFolders>(std::move(file));
  return {};
}

bool DialogPlugin::invoke(const PluginCall& call) {
  if (call.command != "save") return false;
  auto read = read_options(call);
  if (!read) {
    call.reply(error_answer(read.error().display()));
    // True even for bad arguments: the command exists and has been answered, whereas false means
    // it is not provided.
    return true;
  }
  const SaveOptions& options = *read;

  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(options.title ? options.title->c_str() : "Save File",
                                                              window_ ? window_(call.window) : nullptr,
                                                              GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  const std::filesystem::path proposed(options.default_path.value_or(""));
  std::vector<std::vector<std::string>> extensions;
  for (const auto& f : options.filters) extensions.push_back(f.extensions);
  // The kind is worked out from the filters' extensions and the proposed file name; the start
  // folder is looked up by it, and the picked file is remembered under it.
  std::string kind = save_kind(extensions, proposed.filename().string());
  // Without a folder of its own the chooser would open in the working directory, "/" when started
  // from the desktop.
  if (auto folder = folders_->start_folder(kind, proposed, fallback_folders()))
    gtk_file_chooser_set_current_folder(fc, folder->c_str());
  // "/tmp/out/a.csv" puts "a.csv" in the name field; "/tmp/out/" has no file name and leaves the
  // field alone.
  if (proposed.has_filename()) gtk_file_chooser_set_current_name(fc, proposed.filename().c_str());
  for (const auto& f : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    // Extensions are expected without a dot: "csv" becomes the pattern "*.csv".
    for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
    gtk_file_chooser_add_filter(fc, filter);  // takes the floating reference
  }
  // The reply is copied because the user answers after this call has returned. The folder store is
  // only borrowed, so the plugin must outlive an open dialog. `kind` is moved from here, after its
  // last use above.
  auto* pending = new Pending{call.reply, std::move(kind), folders_.get()};
  g_signal_connect(chooser, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  return true;
}

}  // namespace velmorada::shell
