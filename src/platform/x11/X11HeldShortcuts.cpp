/*
 * Builds the report of the shortcuts the event taps were denied and publishes it through
 * `report_`, which observers watch. Construction and `recheck` both end in `refresh`, which
 * rebuilds the whole report from the taps' current list; `recheck` has the taps try their grabs
 * again first. The taps are held weakly: once they are gone, the report becomes empty.
 */
#include "platform/x11/X11HeldShortcuts.h"

#include "platform/x11/WindowManagerShortcutRecipe.h"

namespace wendlo {

namespace {

// "IceWM 3.3.1 (Linux 6.1.0/x86_64)" reads as "IceWM": the name a person knows it by.
std::string shortManagerName(std::string name) {
    if (const auto details = name.find(" ("); details != std::string::npos) {
        name.resize(details);
    }
    // Only a last word that starts with a digit goes, so a name of two plain words stays whole.
    const auto space = name.rfind(' ');
    if (space != std::string::npos && space + 1 < name.size() && name[space + 1] >= '0' &&
        name[space + 1] <= '9') {
        name.resize(space);
    }
    return name;
}

} // namespace

X11HeldShortcuts::X11HeldShortcuts(std::shared_ptr<X11EventTapSystem> eventTaps,
                                   std::function<std::string()> windowManagerName)
    : eventTaps_(eventTaps), windowManagerName_(std::move(windowManagerName)) {
    refresh();
}

void X11HeldShortcuts::recheck() {
    if (auto taps = eventTaps_.lock()) {
        taps->retryShortcuts();
    }
    refresh();
}

void X11HeldShortcuts::refresh() {
    const auto taps = eventTaps_.lock();
    if (!taps || taps->deniedShortcuts().empty()) {
        report_.set({});
        return;
    }
    HeldShortcutsReport report;
    for (const KeyboardShortcut& shortcut : taps->deniedShortcuts()) {
        report.shortcuts.push_back(heldShortcutName(shortcut));
    }
    // The recipe is looked up by the full name, version included; only `holder` is shortened.
    const std::string manager = windowManagerName_ ? windowManagerName_() : std::string();
    report.holder = shortManagerName(manager);
    report.recipe = windowManagerShortcutRecipe(manager, taps->deniedShortcuts());
    report_.set(std::move(report));
}

} // namespace wendlo
