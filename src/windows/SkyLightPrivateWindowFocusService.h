#pragma once

#include "platform/DynamicLoader.h"
#include "platform/Logging.h"
#include "platform/SkyLight.h"
#include "switcher/SwitcherCore.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace wendlo {

// Makes a window's process frontmost with that window through the private SkyLight framework, then
// posts the two event records that make the window key. The framework is loaded once, at
// construction, and never unloaded; when it or one of its symbols is missing, construction logs once
// and every `focusWindow` answers false without logging, so callers fall back to public activation.
// Main thread only.
class SkyLightPrivateWindowFocusService final : public PrivateWindowFocusService {
public:
    static constexpr const char* defaultFrameworkPath =
        "/System/Library/PrivateFrameworks/SkyLight.framework/SkyLight";
    static constexpr std::uint32_t frontProcessMode = 0x200;

    static constexpr std::size_t eventRecordLength = 0xF8;
    using EventRecord = std::array<std::uint8_t, eventRecordLength>;
    static EventRecord makeEventRecord(std::uint8_t eventRecordKind, WindowIdentifier windowIdentifier);

    // Looks a symbol up among those already loaded in the process.
    using LoadedSymbolLookup = std::function<void*(const char* name)>;

    // Without `loadedSymbolLookup`, "GetProcessForPID" is looked up through the loader's handle of the
    // process's own symbols; tests hand a lookup into a library of their own.
    explicit SkyLightPrivateWindowFocusService(std::shared_ptr<DynamicLoader> loader,
                                               std::string frameworkPath = defaultFrameworkPath,
                                               LoadedSymbolLookup loadedSymbolLookup = {});

    // For a desktop that has no such framework at all: nothing is looked for, and one debug line says
    // that activation takes the public path.
    struct NotOnThisDesktop {};
    SkyLightPrivateWindowFocusService(std::shared_ptr<DynamicLoader> loader, NotOnThisDesktop);

    bool focusWindow(WindowIdentifier windowIdentifier, ProcessIdentifier processIdentifier) override;

    bool isAvailable() const {
        return setFrontProcessWithOptions_ && postEventRecordTo_ && getProcessForProcessIdentifier_;
    }

private:
    void resolveSymbols(void* framework, const LoadedSymbolLookup& loadedSymbolLookup);
    void postEventRecord(ProcessSerialNumber& serialNumber, std::uint8_t kind,
                         WindowIdentifier windowIdentifier);

    std::shared_ptr<DynamicLoader> loader_;
    SetFrontProcessWithOptionsFunction setFrontProcessWithOptions_ = nullptr;
    PostEventRecordToFunction postEventRecordTo_ = nullptr;
    GetProcessForProcessIdentifierFunction getProcessForProcessIdentifier_ = nullptr;
    Logger log_{LogCategory::windowActivation};
};

} // namespace wendlo
