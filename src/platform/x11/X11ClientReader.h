#pragma once

#include "platform/x11/X11ApplicationIdentifiers.h"
#include "platform/x11/X11ClientModel.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11SessionAtoms.h"

#include <memory>
#include <optional>

namespace wendlo {

// Reads what a client window is from the server: in full when it first appears (names, class, type,
// states, WM_STATE, desktop, opacity, transient-for, input hints and protocols, its frame and its
// process), then one changed property or its frame at a time.
class X11ClientReader {
public:
    X11ClientReader(std::shared_ptr<X11Connection> connection, std::shared_ptr<const X11SessionAtoms> atoms,
                    std::shared_ptr<X11ApplicationIdentifiers> applications);

    // Selects the window's property and structure events first, so that no later change is missed;
    // then one round trip. Nothing when the window is already gone.
    std::optional<X11Client> read(xcb_window_t window, std::uint32_t currentDesktop);
    // Whether a change of `property` on a client changes what the model holds of it.
    bool isClientProperty(xcb_atom_t property) const;
    // Takes the new `value` of `property` (nothing when it was deleted) into `client`.
    void apply(X11Client& client, xcb_atom_t property, const std::optional<X11PropertyValue>& value);
    // The client area in root coordinates; nothing when the window is gone.
    std::optional<Rect> readFrame(xcb_window_t window);

private:
    ProcessIdentifier resolveProcess(xcb_window_t window, const std::optional<X11PropertyValue>& wmPid,
                                     bool& fromProperty);

    std::shared_ptr<X11Connection> connection_;
    std::shared_ptr<const X11SessionAtoms> atoms_;
    std::shared_ptr<X11ApplicationIdentifiers> applications_;
};

} // namespace wendlo
