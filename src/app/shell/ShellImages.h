#pragma once

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <string_view>

namespace wendlo {

// The shell's image assets by name ("MenuBarIcon", "AboutPanelLogo", the "checkmark" symbol),
// drawn in code so they are the same at every size; a null pixmap for an unknown name.
// Paints the named image into a square of `size` from the painter's origin, on any paint device (the
// installed program icon is drawn by it into an SVG and PNGs); false for an unknown name.
bool paintShellImage(QPainter& painter, std::string_view name, qreal size);
QPixmap namedShellImage(std::string_view name, int pixelSize);
QIcon namedShellIcon(std::string_view name);

} // namespace wendlo
