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

SaveOptions read_options(const PluginCall& call) {
  Args a(call.name, &call.args);
  SaveOptions out;
  const Json options = a.opt("options", wire::read_any).value_or(Json::object());
  Args o(call.name, &options);
  out.title = o.opt_text("title");
  out.default_path = o.opt_text("defaultPath");
  const Json filters = o.opt("filters", wire::read_any).value_or(Json::array());
  if (!filters.is_array())
    throw AppError("invalid args `filters` for command `" + std::string(call.name) + "`: expected a list");
  for (const Json& f : filters) {
    Args fa(call.name, &f);
    out.filters.push_back({fa.text("name"), fa.text_list("extensions")});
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

std::expected<void, std::string> DialogPlugin::setup(PluginHost& host) {
  window_ = host.window;
  return {};
}

bool DialogPlugin::invoke(const PluginCall& call) {
  if (call.command != "save") return false;
  const SaveOptions options = read_options(call);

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
