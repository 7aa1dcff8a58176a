/*
 * Turns a set of services into a table of presence flags paired with field names and reports the
 * first gap, so an omission can be named instead of showing up as a null dereference.
 */
#include "app/PlatformServices.h"

#include <utility>

namespace wendlo {

std::optional<std::string_view> missingPlatformService(const PlatformServices& services) {
    // The row order decides which gap is reported: with both workspace and screens absent, the
    // answer is "workspace". A new required service needs its own row here, or its absence goes
    // unreported.
    const std::pair<bool, std::string_view> required[] = {
        {bool(services.mainRunLoop), "mainRunLoop"},
        {bool(services.accessibility), "accessibility"},
        {bool(services.accessibilityObservation), "accessibilityObservation"},
        {bool(services.windowServer), "windowServer"},
        {bool(services.workspace), "workspace"},
        {bool(services.eventTaps), "eventTaps"},
        {bool(services.defaultNotificationCenter), "defaultNotificationCenter"},
        {bool(services.distributedNotificationCenter), "distributedNotificationCenter"},
        {bool(services.userDefaults), "userDefaults"},
        {bool(services.application), "application"},
        {bool(services.fileManager), "fileManager"},
        {bool(services.alertSound), "alertSound"},
        {bool(services.dynamicLoader), "dynamicLoader"},
        {bool(services.loginItems), "loginItems"},
        {bool(services.screenCapture), "screenCapture"},
        {bool(services.pasteboard), "pasteboard"},
        {bool(services.systemInformation), "systemInformation"},
        {bool(services.updater), "updater"},
        {bool(services.applicationWindows), "applicationWindows"},
        {bool(services.screens), "screens"},
        {bool(services.pointerLocation), "pointerLocation"},
        {bool(services.overlayPanelFactory), "overlayPanelFactory"},
        {services.wording != nullptr, "wording"},
    };
    for (const auto& [present, name] : required) {
        if (!present) {
            // The names are string literals, so the returned view stays valid after the table is
            // gone.
            return name;
        }
    }
    return std::nullopt;
}

} // namespace wendlo
