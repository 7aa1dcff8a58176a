/*
 * Matches map and unmap notifications against the adopted windows by X id; a true answer makes Qt
 * drop the event.
 */
#include "platform/x11/X11NativeMappingFilter.h"

namespace wendlo {

void X11NativeMappingFilter::adopt(QWindow& window) {
    // `winId()` creates the native window if there is none yet; assigning replaces an older entry
    // under a reused id.
    windows_[xcb_window_t(window.winId())] = &window;
}

bool X11NativeMappingFilter::holdsBack(const xcb_generic_event_t& event) const {
    // The top bit only marks events sent by a client: 0x92 and 0x12 are both an unmap.
    switch (event.response_type & 0x7f) {
    case XCB_UNMAP_NOTIFY: {
        const auto& unmap = reinterpret_cast<const xcb_unmap_notify_event_t&>(event);
        // The window's own structure notification; one reported to its parent is another client's business.
        return unmap.event == unmap.window && windows_.contains(unmap.window);
    }
    case XCB_MAP_NOTIFY: {
        const auto& map = reinterpret_cast<const xcb_map_notify_event_t&>(event);
        if (map.event != map.window) {
            return false;
        }
        const auto found = windows_.find(map.window);
        // The QPointer turns null once its window is destroyed, while the entry stays.
        return found != windows_.end() && found->second && found->second->isExposed();
    }
    default:
        return false;
    }
}

bool X11NativeMappingFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    return eventType == "xcb_generic_event_t" && message &&
           holdsBack(*static_cast<const xcb_generic_event_t*>(message));
}

} // namespace wendlo
