/*
 * Builds the desktop lines of a system report, reading the window manager, X server, Qt, held
 * shortcuts and preview support afresh on every call. The session is held weakly, so the report
 * doesn't keep it alive and must cope with it being gone. Labels are padded to ten columns so that
 * the values line up.
 */
#include "platform/x11/X11SystemInformation.h"

#include <QtGlobal>

namespace wendlo {

X11SystemInformation::X11SystemInformation(std::shared_ptr<const SystemInformation> machine,
                                           std::shared_ptr<X11Session> session,
                                           std::shared_ptr<HeldShortcuts> heldShortcuts,
                                           std::function<bool()> hasPreviews)
    : machine_(std::move(machine)), session_(session), heldShortcuts_(std::move(heldShortcuts)),
      hasPreviews_(std::move(hasPreviews)) {}

// For an X.Org vendor, division drops the lower digits and the remainder the higher ones: 12101007
// gives 1, 121 % 100 = 21, 12101 % 100 = 1 and 7.
std::string xServerDescription(std::string_view vendor, std::uint32_t releaseNumber) {
    std::string version;
    if (vendor.find("X.Org") != std::string_view::npos) {
        version = std::to_string(releaseNumber / 10000000) + "." +
                  std::to_string(releaseNumber / 100000 % 100) + "." +
                  std::to_string(releaseNumber / 1000 % 100) + "." + std::to_string(releaseNumber % 1000);
    } else {
        version = std::to_string(releaseNumber);
    }
    return std::string(vendor) + " " + version;
}

std::vector<std::string> X11SystemInformation::desktopReportLines() const {
    std::vector<std::string> lines;
    // Locked once for the whole report, so the connection read below can't go away midway. With
    // the session gone, the manager reads as none and the X server line is left out.
    const auto session = session_.lock();
    std::string manager =
        session && session->hasWindowManager() ? session->windowManagerName() : std::string();
    lines.push_back("WM:       " +
                    (manager.empty() ? std::string("none (no EWMH window manager)") : manager));
    if (session) {
        // xcb answers null here for a connection in error.
        const xcb_setup_t* setup = xcb_get_setup(session->connection().connection());
        if (setup) {
            // The vendor string in the setup data has no terminating null, so its length must be
            // passed.
            const std::string_view vendor(xcb_setup_vendor(setup),
                                          static_cast<std::size_t>(xcb_setup_vendor_length(setup)));
            lines.push_back("X server: " + xServerDescription(vendor, setup->release_number));
        }
    }
    lines.push_back(std::string("Qt:       ") + qVersion());
    const HeldShortcutsReport held = heldShortcuts_ ? heldShortcuts_->report() : HeldShortcutsReport{};
    if (held.empty()) {
        lines.push_back("Keys:     every shortcut taken");
    } else {
        std::string names;
        for (const std::string& name : held.shortcuts) {
            names += (names.empty() ? "" : ", ") + name;
        }
        lines.push_back("Keys:     " + names + " held by " +
                        (held.holder.empty() ? "another client" : held.holder));
    }
    // An unset callback counts as missing; testing it first matters because calling an empty
    // std::function throws.
    lines.push_back(std::string("Previews: ") + (hasPreviews_ && hasPreviews_()
                                                     ? "Composite and RENDER present"
                                                     : "Composite or RENDER missing"));
    return lines;
}

} // namespace wendlo
