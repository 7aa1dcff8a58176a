#pragma once

namespace wendlo {

// Which launcher mode answers the queries.
enum class ActiveModeSelection { windows, installedApplications };

} // namespace wendlo
