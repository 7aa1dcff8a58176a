/*
 * Builds the program's information dictionary from the build's version and build-number macros,
 * and gives out the report address the same way; the dictionary is made on the first call and then
 * shared.
 */
#include "app/diagnostics/MainBundle.h"

namespace wendlo {

std::shared_ptr<const Bundle> wendloMainBundle() {
    static const auto bundle =
        std::make_shared<const StaticBundle>(std::map<std::string, CFValue, std::less<>>{
            {"CFBundleName", CFValue::string("Wendlo")},
            {"CFBundleIdentifier", CFValue::string(std::string(wendloBundleIdentifier))},
            {"CFBundleShortVersionString", CFValue::string(WENDLO_VERSION)},
            {"CFBundleVersion", CFValue::string(WENDLO_BUILD_NUMBER)},
        });
    return bundle;
}

std::string_view bugReportRecipientAddress() {
    return WENDLO_BUG_REPORT_ADDRESS;
}

} // namespace wendlo
