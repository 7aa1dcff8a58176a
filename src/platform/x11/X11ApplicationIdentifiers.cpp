#include "platform/x11/X11ApplicationIdentifiers.h"

#include "platform/x11/X11ClientModel.h"

#include <algorithm>

namespace wendlo {

namespace {

// Above every process id Linux hands out (at most 2^22), so that no application identifier of a
// class is ever taken for a process.
constexpr ProcessIdentifier firstClassApplicationIdentifier = 0x40000000;

} // namespace

X11ApplicationIdentifiers::X11ApplicationIdentifiers(ProcessIdentifier ownApplicationIdentifier,
                                                     std::uint32_t resourceIdMask)
    : ownApplicationIdentifier_(ownApplicationIdentifier), resourceIdMask_(resourceIdMask),
      nextApplicationIdentifier_(firstClassApplicationIdentifier) {}

void X11ApplicationIdentifiers::addOwnResourceBase(std::uint32_t resourceBase) {
    ownResourceBases_.push_back(resourceBase);
}

bool X11ApplicationIdentifiers::isOwnWindow(xcb_window_t window) const {
    return std::find(ownResourceBases_.begin(), ownResourceBases_.end(), resourceBaseOf(window)) !=
           ownResourceBases_.end();
}

ProcessIdentifier X11ApplicationIdentifiers::applicationOf(const X11Client& client) {
    if (isOwnWindow(client.window)) {
        return ownApplicationIdentifier_;
    }
    // Separately started processes of one program (two xterms) are one application; two programs
    // that share a process are two.
    std::string key;
    if (!client.className.empty() || !client.instanceName.empty()) {
        key = "class " + (client.className.empty() ? client.instanceName : client.className);
    } else if (client.clientProcess > 0) {
        key = "process " + std::to_string(client.clientProcess);
    } else {
        key = "connection " + std::to_string(resourceBaseOf(client.window));
    }
    const auto [entry, added] = applicationByKey_.try_emplace(std::move(key), nextApplicationIdentifier_);
    if (added) {
        ++nextApplicationIdentifier_;
    }
    return entry->second;
}

} // namespace wendlo
