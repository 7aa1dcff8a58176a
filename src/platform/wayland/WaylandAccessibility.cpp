/*
 * Resolves accessibility elements against the session's toplevels. An element carries identifiers,
 * not a pointer, so toplevelOf looks the window up anew for each query, and the answers follow the
 * model as it is at that moment.
 */
#include "platform/wayland/WaylandAccessibility.h"

namespace wendlo {

namespace {

constexpr std::string_view standardWindowSubrole = "AXStandardWindow";

} // namespace

std::optional<ProcessIdentifier> WaylandAccessibility::applicationOf(const AXUIElement& element) {
    // Only the key is read, so the element of a closed window still names its application.
    if (const auto window = element.key<WaylandWindowElementKey>()) {
        return window->application;
    }
    if (const auto application = element.key<WaylandApplicationElementKey>()) {
        return application->application;
    }
    return std::nullopt;
}

const WaylandToplevel* WaylandAccessibility::toplevelOf(const AXUIElement& element) const {
    const auto key = element.key<WaylandWindowElementKey>();
    if (!key) {
        return nullptr;
    }
    const WaylandToplevel* toplevel = session_->toplevel(key->window);
    // The toplevel must still belong to the application in the key: an element made under
    // application 3 stops resolving if its window is now under 4.
    return toplevel && toplevel->application == key->application ? toplevel : nullptr;
}

std::optional<DesktopAccessibility::WindowFacts>
WaylandAccessibility::windowOf(const AXUIElement& element) const {
    const WaylandToplevel* toplevel = toplevelOf(element);
    if (!toplevel) {
        return std::nullopt;
    }
    return WindowFacts{toplevel->window, toplevel->title, session_->frameOf(*toplevel), standardWindowSubrole,
                       toplevel->minimized};
}

CFArray WaylandAccessibility::windowElementsOf(ProcessIdentifier application) const {
    CFArray windows;
    for (const WaylandToplevel* toplevel : session_->toplevelsByRecency()) {
        if (toplevel->application == application) {
            windows.push_back(CFValue::element(elementFor(*toplevel)));
        }
    }
    return windows;
}

AXUIElement WaylandAccessibility::focusedWindowElementOf(ProcessIdentifier application) const {
    // The active window counts only if it is this application's; otherwise the application's main
    // window is used, and failing that an empty element.
    const WaylandToplevel* focused = session_->toplevel(session_->activeWindow());
    if (!focused || focused->application != application) {
        const auto main = session_->mainWindowOf(application);
        focused = main ? session_->toplevel(*main) : nullptr;
    }
    return focused ? elementFor(*focused) : AXUIElement();
}

} // namespace wendlo
