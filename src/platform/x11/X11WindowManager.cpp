/*
 * Finds the running window manager by following the check property from the root window to the
 * check window, then reads its name and its list of supported atoms. Later queries are answered
 * from that stored list, without reading the properties again.
 */
#include "platform/x11/X11WindowManager.h"

#include <algorithm>

namespace wendlo {

namespace {

constexpr xcb_window_t noWindow = 0;

} // namespace

X11WindowManager::X11WindowManager(std::shared_ptr<X11Connection> connection,
                                   std::shared_ptr<const X11SessionAtoms> atoms)
    : connection_(std::move(connection)), atoms_(std::move(atoms)) {}

void X11WindowManager::read() {
    // Cleared first, so that each early return below leaves no window manager present and no name.
    checkWindow_ = noWindow;
    name_.clear();
    const auto check = connection_->property(connection_->root(), atoms_->supportingWmCheck);
    const xcb_window_t window = check ? check->firstItem32().value_or(noWindow) : noWindow;
    if (window == noWindow) {
        return;
    }
    // The check window must point at itself, or it is a stale one of a window manager that is gone.
    const auto self = connection_->property(window, atoms_->supportingWmCheck);
    // An empty property fails here too, since an empty optional differs from any window.
    if (!self || self->firstItem32() != window) {
        return;
    }
    checkWindow_ = window;
    if (const auto name = connection_->property(window, atoms_->netWmName)) {
        name_ = name->text();
    }
    const auto supported = connection_->property(connection_->root(), atoms_->supported);
    supported_ = supported ? supported->items32() : std::vector<std::uint32_t>{};
}

bool X11WindowManager::supports(std::string_view atomName) const {
    const xcb_atom_t atom = connection_->atom(atomName);
    // The none atom is refused before the search, so a zero item in the list cannot match it.
    return atom != XCB_ATOM_NONE && std::find(supported_.begin(), supported_.end(), atom) != supported_.end();
}

} // namespace wendlo
