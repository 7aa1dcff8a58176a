#include "platform/x11/X11HeldShortcuts.h"

#include "platform/x11/WindowManagerShortcutRecipe.h"

namespace wendlo {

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
    report.holder = windowManagerName_ ? windowManagerName_() : std::string();
    report.recipe = windowManagerShortcutRecipe(report.holder, taps->deniedShortcuts());
    report_.set(std::move(report));
}

} // namespace wendlo
