#pragma once

#include "app/WendloApplicationDelegate.h"

#include <functional>

namespace wendlo {

// Whether the engine has an interaction open that wants every key: a switcher session or the
// launcher. The engine's objects are held weakly; once they are gone, nothing is open.
std::function<bool()> engineInteractionOpen(const WendloApplicationDelegate& delegate);

} // namespace wendlo
