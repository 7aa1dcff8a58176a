#pragma once

#include <string>
#include <vector>

namespace wendlo {

// The freedesktop base folders of this user's environment. A variable that is unset, empty or not
// an absolute path counts as unset.

// $XDG_DATA_HOME, else ~/.local/share; empty when neither can be told.
std::string xdgDataHome();
// The absolute folders of $XDG_DATA_DIRS, else /usr/local/share and /usr/share; in order of precedence.
std::vector<std::string> xdgDataDirectories();
// $XDG_CONFIG_HOME, else ~/.config; empty when neither can be told.
std::string xdgConfigHome();

} // namespace wendlo
