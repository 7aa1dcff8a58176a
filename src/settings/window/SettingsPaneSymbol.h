#pragma once

#include "settings/SettingsPane.h"

#include <QColor>
#include <QIcon>

namespace wendlo {

// The pane's symbol (gearshape, keyboard, info.circle) drawn as a tab icon of `pixelSize`: in `normal`
// on an unselected tab, in `selected` on the selected one.
QIcon settingsPaneIcon(SettingsPane pane, int pixelSize, const QColor& normal, const QColor& selected);

} // namespace wendlo
