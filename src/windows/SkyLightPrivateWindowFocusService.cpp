/*
 * Brings one window to the front through functions looked up by name at run time, so that a
 * missing framework or symbol costs this feature and not the program. Construction opens the
 * framework and stores the function pointers; each focus request then turns a process identifier
 * into a serial number, makes that process frontmost for the window, and posts it two event
 * records. A request that returns false tells the caller that the window was not brought forward
 * this way.
 */
#include "windows/SkyLightPrivateWindowFocusService.h"

namespace wendlo {

namespace {

template <class Function>
Function functionFrom(void* symbol) {
    return reinterpret_cast<Function>(symbol);
}

} // namespace

// The record starts zeroed, so bytes not set here are zero. The length is stored in one byte at
// 0x04 and would be cut off above 255.
SkyLightPrivateWindowFocusService::EventRecord
SkyLightPrivateWindowFocusService::makeEventRecord(std::uint8_t eventRecordKind,
                                                   WindowIdentifier windowIdentifier) {
    EventRecord record{};
    record[0x04] = static_cast<std::uint8_t>(eventRecordLength);
    record[0x08] = eventRecordKind;
    for (std::size_t offset = 0x20; offset < 0x30; ++offset) {
        record[offset] = 0xFF;
    }
    record[0x3A] = 0x10;
    // Writes the identifier lowest byte first whatever the machine's byte order: 0x01020304
    // becomes 04 03 02 01 at 0x3C to 0x3F.
    for (std::size_t byte = 0; byte < 4; ++byte) {
        record[0x3C + byte] = static_cast<std::uint8_t>(windowIdentifier >> (8 * byte));
    }
    return record;
}

SkyLightPrivateWindowFocusService::SkyLightPrivateWindowFocusService(std::shared_ptr<DynamicLoader> loader,
                                                                     std::string frameworkPath,
                                                                     LoadedSymbolLookup loadedSymbolLookup)
    : loader_(std::move(loader)) {
    // Goes through the member because the parameter has already been moved from. The loader must
    // not be null.
    void* framework = loader_->open(frameworkPath.c_str(), DynamicLoadingMode::lazy);
    if (!framework) {
        log_.error("SkyLight framework unavailable — private window focus disabled, public activation only");
        return;
    }
    resolveSymbols(framework, loadedSymbolLookup);
    if (!isAvailable()) {
        log_.error(
            "SkyLight private symbols missing — private window focus disabled, public activation only");
    }
}

// Looks up no symbols at all, so nothing is opened through the loader.
SkyLightPrivateWindowFocusService::SkyLightPrivateWindowFocusService(std::shared_ptr<DynamicLoader> loader,
                                                                     NotOnThisDesktop)
    : loader_(std::move(loader)) {
    log_.debug("private window focus is not used on this desktop — public activation only");
}

void SkyLightPrivateWindowFocusService::resolveSymbols(void* framework,
                                                       const LoadedSymbolLookup& loadedSymbolLookup) {
    setFrontProcessWithOptions_ = functionFrom<SetFrontProcessWithOptionsFunction>(
        loader_->symbol(framework, "_SLPSSetFrontProcessWithOptions"));
    postEventRecordTo_ =
        functionFrom<PostEventRecordToFunction>(loader_->symbol(framework, "SLPSPostEventRecordTo"));
    void* getProcess = nullptr;
    // A supplied lookup replaces the search through the loader, even when it finds nothing.
    // Without one, a null path asks for the running program itself, as with `dlopen`.
    if (loadedSymbolLookup) {
        getProcess = loadedSymbolLookup("GetProcessForPID");
    } else if (void* process = loader_->open(nullptr, DynamicLoadingMode::lazy)) {
        getProcess = loader_->symbol(process, "GetProcessForPID");
    }
    getProcessForProcessIdentifier_ = functionFrom<GetProcessForProcessIdentifierFunction>(getProcess);
}

bool SkyLightPrivateWindowFocusService::focusWindow(WindowIdentifier windowIdentifier,
                                                    ProcessIdentifier processIdentifier) {
    if (!isAvailable()) {
        return false;
    }
    // The later calls address the process by serial number, so a failure here ends the request
    // before anything has changed on screen.
    ProcessSerialNumber serialNumber{0, 0};
    const OSStatus status = getProcessForProcessIdentifier_(processIdentifier, &serialNumber);
    if (status != noErr) {
        log_.error("private focus: no process serial number for process %{public}d (status %{public}d)",
                   processIdentifier, status);
        return false;
    }
    const CGError result = setFrontProcessWithOptions_(&serialNumber, windowIdentifier, frontProcessMode);
    if (result != 0) {
        log_.error(
            "private focus: _SLPSSetFrontProcessWithOptions failed for window %{public}u (error %{public}d)",
            windowIdentifier, result);
        return false;
    }
    // Posted only once the process is in front, kind 0x01 before 0x02. A failed post is logged and
    // the answer stays true.
    postEventRecord(serialNumber, 0x01, windowIdentifier);
    postEventRecord(serialNumber, 0x02, windowIdentifier);
    return true;
}

void SkyLightPrivateWindowFocusService::postEventRecord(ProcessSerialNumber& serialNumber, std::uint8_t kind,
                                                        WindowIdentifier windowIdentifier) {
    EventRecord record = makeEventRecord(kind, windowIdentifier);
    const CGError result = postEventRecordTo_(&serialNumber, record.data());
    if (result != 0) {
        log_.error(
            "private focus: SLPSPostEventRecordTo (kind %{public}hhu) failed for window %{public}u (error "
            "%{public}d)",
            kind, windowIdentifier, result);
    }
}

} // namespace wendlo
