/*
 * Builds the window list as an array of dictionaries from the session's clients, and keeps one
 * finished list per option set. A list is reused while the session's generation stays the same and
 * rebuilt on the first call after it moves on.
 */
#include "platform/x11/X11WindowServer.h"

namespace wendlo {

CFValue X11WindowServer::copyWindowInfo(std::uint32_t options, WindowIdentifier relativeToWindow) const {
    if (relativeToWindow != nullWindowIdentifier) {
        return CFValue::array({}); // the program never lists relative to a window
    }
    CachedList& cached = cache_[options];
    // A fresh entry has generation 0, which may equal the session's own; the null test keeps it
    // from passing as built. A list built at generation 7 is returned at 7 and rebuilt at 8.
    if (cached.generation == session_->generation() && !cached.list.isNull()) {
        return cached.list;
    }
    const bool onScreenOnly = (options & WindowListOption::onScreenOnly) != 0;
    const bool excludeDesktop = (options & WindowListOption::excludeDesktopElements) != 0;
    const WindowListKeyStrings& keys = windowListKeyStrings();
    CFArray list;
    // The array keeps this order, so an entry's position tells its place in the stacking.
    for (const X11Client* client : session_->clientsFrontToBack()) {
        const X11WindowClassification classification = client->classification();
        if ((onScreenOnly && !classification.isOnScreen) ||
            (excludeDesktop && classification.isDesktopElement)) {
            continue;
        }
        CFDictionary entry;
        entry.insert_or_assign(keys.number, CFValue::integer(client->window));
        entry.insert_or_assign(keys.ownerProcessIdentifier, CFValue::integer(client->processIdentifier));
        entry.insert_or_assign(keys.bounds, rectangleDictionaryRepresentation(client->frame));
        // The class name is preferred; the instance name stands in only when the class is empty,
        // and the string is empty when both are.
        entry.insert_or_assign(
            keys.ownerName,
            CFValue::string(client->className.empty() ? client->instanceName : client->className));
        entry.insert_or_assign(keys.name, CFValue::string(client->title));
        entry.insert_or_assign(keys.layer, CFValue::integer(classification.layer));
        entry.insert_or_assign(keys.alpha, CFValue::floatingPoint(client->opacity));
        list.push_back(CFValue::dictionary(std::move(entry)));
    }
    cached.generation = session_->generation();
    cached.list = CFValue::array(std::move(list));
    return cached.list;
}

} // namespace wendlo
