#pragma once
// The shell's plugins in their registration order; each one's setup runs in this order too.
#include <memory>
#include <vector>

#include "shell/plugin.hpp"

namespace velmorada::shell {

std::vector<std::unique_ptr<Plugin>> default_plugins();

}  // namespace velmorada::shell
