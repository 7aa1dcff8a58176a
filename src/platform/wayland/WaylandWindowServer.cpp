/*
 * Answers window list queries from the session's model, in its recency order. Each option value
 * has its own cached list, which is used again while the session's generation is the one it was
 * built at.
 */
#include "platform/wayland/WaylandWindowServer.h"

namespace wendlo {

CFValue WaylandWindowServer::copyWindowInfo(std::uint32_t options, WindowIdentifier relativeToWindow) const {
    if (relativeToWindow != nullWindowIdentifier) {
        return CFValue::array({}); // the program never lists relative to a window
    }
    CachedList& cached = cache_[options];
    // The null test is needed because a new entry starts at generation 0, which a session without
    // changes has too: an unbuilt list would pass for a current one.
    if (cached.generation == session_->generation() && !cached.list.isNull()) {
        return cached.list;
    }
    const bool onScreenOnly = (options & WindowListOption::onScreenOnly) != 0;
    const WindowListKeyStrings& keys = windowListKeyStrings();
    CFArray list;
    for (const WaylandToplevel* toplevel : session_->toplevelsByRecency()) {
        // Minimised windows are left out only under this option; the other lists contain them.
        if (onScreenOnly && toplevel->minimized) {
            continue;
        }
        CFDictionary entry;
        entry.insert_or_assign(keys.number, CFValue::integer(toplevel->window));
        entry.insert_or_assign(keys.ownerProcessIdentifier, CFValue::integer(toplevel->application));
        entry.insert_or_assign(keys.bounds, rectangleDictionaryRepresentation(session_->frameOf(*toplevel)));
        entry.insert_or_assign(keys.ownerName, CFValue::string(toplevel->appId));
        entry.insert_or_assign(keys.name, CFValue::string(toplevel->title));
        entry.insert_or_assign(keys.layer, CFValue::integer(0));
        entry.insert_or_assign(keys.alpha, CFValue::floatingPoint(1.0));
        list.push_back(CFValue::dictionary(std::move(entry)));
    }
    cached.generation = session_->generation();
    cached.list = CFValue::array(std::move(list));
    return cached.list;
}

} // namespace wendlo
