// A stand-in for the private window-server framework, built as a shared library in three variants:
// complete, without "GetProcessForPID" (WENDLO_FAKE_SKYLIGHT_WITHOUT_PROCESS_LOOKUP) and without
// "_SLPSSetFrontProcessWithOptions" (WENDLO_FAKE_SKYLIGHT_WITHOUT_FRONT_PROCESS).
#include "FakeSkyLight.h"

#include <cstring>

using wendlo::CGError;
using wendlo::OSStatus;
using wendlo::ProcessSerialNumber;
using wendlo::testing::FakeSkyLightState;

namespace {
// Internal linkage gives each loaded variant its own state. The calls only add to it, so counts
// run on until a test resets them through the pointer.
FakeSkyLightState state;
}

extern "C" {

// C linkage and default visibility let a test find the function by its plain name after loading
// the library.
__attribute__((visibility("default"))) FakeSkyLightState* wendloFakeSkyLightState() {
    return &state;
}

#ifndef WENDLO_FAKE_SKYLIGHT_WITHOUT_FRONT_PROCESS
__attribute__((visibility("default"))) CGError
_SLPSSetFrontProcessWithOptions(ProcessSerialNumber* serialNumber, std::uint32_t windowIdentifier,
                                std::uint32_t mode) {
    // Arguments are recorded before the configured result is returned, so a call that is told to
    // fail still leaves its trace.
    ++state.setFrontProcessCalls;
    state.frontProcessSerialNumber = *serialNumber;
    state.frontWindowIdentifier = windowIdentifier;
    state.frontMode = mode;
    return state.setFrontProcessResult;
}
#endif

__attribute__((visibility("default"))) CGError SLPSPostEventRecordTo(ProcessSerialNumber* serialNumber,
                                                                     std::uint8_t* record) {
    // The count also rises for records that find no slot: a fifth call gets index 4, stores
    // nothing and returns -1, yet the count reads 5.
    const int index = state.postedRecordCount++;
    if (index >= static_cast<int>(FakeSkyLightState::maximumRecords)) {
        return -1;
    }
    state.postedSerialNumbers[index] = *serialNumber;
    // The caller's record must hold at least 248 bytes.
    std::memcpy(state.postedRecords[index], record, FakeSkyLightState::recordLength);
    return state.postEventRecordResults[index];
}

#ifndef WENDLO_FAKE_SKYLIGHT_WITHOUT_PROCESS_LOOKUP
__attribute__((visibility("default"))) OSStatus GetProcessForPID(std::int32_t processIdentifier,
                                                                 ProcessSerialNumber* serialNumber) {
    ++state.processLookups;
    state.lookedUpProcessIdentifier = processIdentifier;
    // Keeps what the caller passed in, since a successful lookup overwrites it; a failed one
    // leaves it untouched.
    state.serialNumberBeforeLookup = *serialNumber;
    if (state.processLookupStatus == wendlo::noErr) {
        *serialNumber = state.serialNumberToHandOut;
    }
    return state.processLookupStatus;
}
#endif
}
