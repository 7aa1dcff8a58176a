#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWindow>
#include <map>
#include <xcb/xcb.h>

namespace wendlo {

// Keeps the toolkit from learning that the program's own windows are mapped and unmapped natively
// (X11Session::mapOwnWindowOnTop, unmapOwnWindow) after it showed them once. Installed on the
// toolkit's connection, it holds back an adopted window's unmap notifications, and its map
// notifications once the toolkit counts the window as shown. The toolkit then goes on counting such
// a window as shown and exposed while it is unmapped: what it draws meanwhile stays in the window's
// backing store (the server drops the copy to the window), and a map costs the one copy of that
// store that the server's exposure asks for. Told of the unmap, the toolkit would forget that the
// store is current and draw all of it again at the next map; told of the map, it would copy the
// whole store a second time, ahead of the exposure.
//
// The toolkit's own first map of a window always reaches it: until then the toolkit has drawn
// nothing. Main thread only.
class X11NativeMappingFilter final : public QAbstractNativeEventFilter {
public:
    // From now on `window`'s native mapping is hidden from the toolkit. Adopting it again is harmless.
    void adopt(QWindow& window);

    // Whether the toolkit is kept from seeing `event`; the whole decision, apart from Qt.
    bool holdsBack(const xcb_generic_event_t& event) const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::map<xcb_window_t, QPointer<QWindow>> windows_;
};

} // namespace wendlo
