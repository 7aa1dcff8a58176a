#pragma once

#include "platform/Bundle.h"

#include <memory>
#include <string_view>

namespace wendlo {

inline constexpr std::string_view wendloBundleIdentifier = "tech.quillon.wendlo";

// The program's own information dictionary: its name, identifier, version and build, fixed when
// the program is built.
std::shared_ptr<const Bundle> wendloMainBundle();

// Where bug reports are mailed; chosen when the program is built.
std::string_view bugReportRecipientAddress();

} // namespace wendlo
