#include "shell/plugins/dialog_plugin.hpp"

#include <gtk/gtk.h>

#include <filesystem>

#include "commands/args.hpp"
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

Result<SaveOptions> read_options(const PluginCall& call) {
  Args a(call.name, &call.args);
  auto given = a.opt("options", wire::read_any);
  if (!given) return std::unexpected(std::move(given.error()));
  const Json options = std::move(*given).value_or(Json::object());
  Args o(call.name, &options);
  auto read = read_all(o.opt_text("title"), o.opt_text("defaultPath"), o.opt("filters", wire::read_any));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [title, default_path, given_filters] = std::move(*read);
  SaveOptions out{std::move(title), std::move(default_path), {}};
  const Json filters = std::move(given_filters).value_or(Json::array());
  if (!filters.is_array())
    return fail("invalid args `filters` for command `" + std::string(call.name) + "`: expected a list");
  for (const Json& f : filters) {
    Args fa(call.name, &f);
    auto filter = read_all(fa.text("name"), fa.text_list("extensions"));
    if (!filter) return std::unexpected(std::move(filter.error()));
    auto [name, extensions] = std::move(*filter);
    out.filters.push_back({std::move(name), std::move(extensions)});
  }
  return out;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* reply = static_cast<Reply*>(data);
  Json value;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (char* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      value = std::string(file);
      g_free(file);
    }
  }
  (*reply)(ok_answer(value));
  delete reply;
  g_object_unref(dialog);
}

}  // namespace

Result<void> DialogPlugin::setup(PluginHost& host) {
  window_ = host.window;
  return {};
}

bool DialogPlugin::invoke(const PluginCall& call) {
  if (call.command != "save") return false;
  auto read = read_options(call);
  if (!read) {
    call.reply(error_answer(read.error().display()));
    return true;
  }
  const SaveOptions& options = *read;

  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(options.title ? options.title->c_str() : "Save File",
                                                              window_ ? window_(call.window) : nullptr,
                                                              GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  if (options.default_path) {
    std::filesystem::path proposed(*options.default_path);
    if (proposed.is_absolute() && proposed.has_parent_path())
      gtk_file_chooser_set_current_folder(fc, proposed.parent_path().c_str());
    if (proposed.has_filename()) gtk_file_chooser_set_current_name(fc, proposed.filename().c_str());
  }
  for (const auto& f : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
    gtk_file_chooser_add_filter(fc, filter);  // takes the floating reference
  }
  g_signal_connect(chooser, "response", G_CALLBACK(on_response), new Reply(call.reply));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  return true;
}

}  // namespace velmorada::shell
