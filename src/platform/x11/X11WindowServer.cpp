#include "platform/x11/X11WindowServer.h"

namespace wendlo {

namespace {

constexpr std::int64_t floatingLayer = 3;
constexpr std::int64_t dockLayer = 20;
constexpr std::int64_t notificationLayer = 23;
constexpr std::int64_t popUpMenuLayer = 101;
constexpr std::int64_t desktopLayer = -2147483623;

} // namespace

std::int64_t X11WindowServer::layerOf(const X11Client& client) {
    using Type = X11Client::Type;
    switch (client.type) {
    case Type::normal:
    case Type::dialog:
        return 0;
    case Type::utility:
    case Type::splash:
    case Type::toolbar:
        return client.skipTaskbar ? floatingLayer : 0;
    case Type::dock:
        return dockLayer;
    case Type::notification:
        return notificationLayer;
    case Type::menu:
    case Type::tooltip:
    case Type::other:
        return popUpMenuLayer;
    case Type::desktop:
        return desktopLayer;
    }
    return 0;
}

CFValue X11WindowServer::copyWindowInfo(std::uint32_t options, WindowIdentifier relativeToWindow) const {
    if (relativeToWindow != nullWindowIdentifier) {
        return CFValue::array({}); // the program never lists relative to a window
    }
    CachedList& cached = cache_[options];
    if (cached.generation == session_->generation() && !cached.list.isNull()) {
        return cached.list;
    }
    const bool onScreenOnly = (options & WindowListOption::onScreenOnly) != 0;
    const bool excludeDesktop = (options & WindowListOption::excludeDesktopElements) != 0;
    const WindowListKeyStrings& keys = windowListKeyStrings();
    CFArray list;
    for (const X11Client* client : session_->clientsFrontToBack()) {
        if (onScreenOnly && !session_->isOnScreen(*client)) {
            continue;
        }
        if (excludeDesktop && client->type == X11Client::Type::desktop) {
            continue;
        }
        CFDictionary entry;
        entry.insert_or_assign(keys.number, CFValue::integer(client->window));
        entry.insert_or_assign(keys.ownerProcessIdentifier, CFValue::integer(client->processIdentifier));
        entry.insert_or_assign(keys.bounds, rectangleDictionaryRepresentation(client->frame));
        entry.insert_or_assign(
            keys.ownerName,
            CFValue::string(client->className.empty() ? client->instanceName : client->className));
        entry.insert_or_assign(keys.name, CFValue::string(client->title));
        entry.insert_or_assign(keys.layer, CFValue::integer(layerOf(*client)));
        entry.insert_or_assign(keys.alpha, CFValue::floatingPoint(client->opacity));
        list.push_back(CFValue::dictionary(std::move(entry)));
    }
    cached.generation = session_->generation();
    cached.list = CFValue::array(std::move(list));
    return cached.list;
}

} // namespace wendlo
