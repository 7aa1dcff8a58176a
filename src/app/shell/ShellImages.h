#pragma once

#include <QIcon>
#include <QPixmap>
#include <string_view>

namespace wendlo {

// The shell's image assets by name ("MenuBarIcon", "AboutPanelLogo", the "checkmark" symbol),
// drawn in code so they are the same at every size; a null pixmap for an unknown name.
QPixmap namedShellImage(std::string_view name, int pixelSize);
QIcon namedShellIcon(std::string_view name);

} // namespace wendlo
