#pragma once

#include <QApplication>

namespace wendlo {

// The program's QApplication when it runs without a display of its own (the simulation): the one that
// exists already, or one created on first use that draws every window into memory. Lives until exit.
QApplication& ensureOffscreenApplication();

} // namespace wendlo
