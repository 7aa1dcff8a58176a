#pragma once

#include "platform/WindowServer.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace wendlo {

// The window list over the simulated desktop, as the real window server answers it: every window
// front to back, one dictionary each; the on-screen list leaves out minimised windows and the windows
// of hidden applications; desktop elements are listed unless excluded; windows of every layer (menu
// bar, Dock, panels, tooltips) are listed. `relativeToWindow` is accepted and ignored: the program
// only ever asks for the whole list.
//
// Faults: `overrideResponse` answers a given value (null, a non-array, an array of anything) for one
// options value; `overrideEntryValue` replaces or removes one key of one window's dictionary;
// `appendRawEntry` adds any value at the end of the array for one options value.
class SimulatedWindowServer final : public WindowServer {
public:
    explicit SimulatedWindowServer(std::shared_ptr<SimulatedDesktop> desktop);

    CFValue copyWindowInfo(std::uint32_t options, WindowIdentifier relativeToWindow) const override;

    void overrideResponse(std::uint32_t options, CFValue response);
    // `value` nothing removes the key.
    void overrideEntryValue(WindowIdentifier windowIdentifier, std::string key, std::optional<CFValue> value);
    void appendRawEntry(std::uint32_t options, CFValue entry);
    void clearOverrides();

    // The number of window-list calls made, for tests and benchmarks that count platform calls.
    std::size_t callCount() const { return callCount_; }

private:
    bool isListed(const SimulatedWindow& window, const SimulatedApplication* owner,
                  std::uint32_t options) const;
    CFValue entryFor(const SimulatedWindow& window, const SimulatedApplication* owner) const;

    // The dictionary last made for a window, reused while what it shows is unchanged, so that the
    // simulation costs little next to the code that reads it.
    struct CachedEntry {
        ProcessIdentifier owningProcessIdentifier;
        CFString title;
        Rect bounds;
        std::int64_t layer;
        double alpha;
        std::optional<std::string> ownerName;
        CFValue entry;
    };
    const CFValue& cachedEntryFor(const SimulatedWindow& window, const SimulatedApplication* owner) const;

    std::shared_ptr<SimulatedDesktop> desktop_;
    mutable std::unordered_map<WindowIdentifier, CachedEntry> entryCache_;
    std::map<std::uint32_t, CFValue> responseOverrides_;
    std::map<std::pair<WindowIdentifier, std::string>, std::optional<CFValue>> entryOverrides_;
    std::multimap<std::uint32_t, CFValue> rawEntries_;
    mutable std::size_t callCount_ = 0;
};

} // namespace wendlo
