#pragma once
// Native dialogs: the save dialog (GtkFileChooserNative) with a proposed name, the page's
// filters and overwrite confirmation, opened in the folder of save_folders.hpp; answers the chosen
// path, or null when dismissed.
#include <memory>

#include "error/error.hpp"
#include "shell/plugin.hpp"
#include "shell/save_folders.hpp"

namespace velmorada::shell {

class DialogPlugin : public Plugin {
 public:
  std::string_view group() const override { return "dialog"; }
  Result<void> setup(PluginHost& host) override;
  bool invoke(const PluginCall& call) override;

 private:
  std::function<GtkWindow*(std::string_view)> window_;
  std::unique_ptr<SaveFolders> folders_;
};

}  // namespace velmorada::shell
