#pragma once

#include "platform/SkyLight.h"

#include <cstddef>
#include <cstdint>

// What the stand-in framework library received and what it answers. The library exports the three
// calls of the real framework and `wendloFakeSkyLightState`, through which a test configures the
// results and reads back every argument. One instance per loaded library.
namespace wendlo::testing {

struct FakeSkyLightState {
    static constexpr std::size_t maximumRecords = 4;
    static constexpr std::size_t recordLength = 248;

    // Answers.
    ProcessSerialNumber serialNumberToHandOut{0x11, 0x22};
    OSStatus processLookupStatus = noErr;
    CGError setFrontProcessResult = 0;
    CGError postEventRecordResults[maximumRecords] = {};

    // Calls received.
    int processLookups = 0;
    std::int32_t lookedUpProcessIdentifier = 0;
    ProcessSerialNumber serialNumberBeforeLookup{0xFFFFFFFF, 0xFFFFFFFF};
    int setFrontProcessCalls = 0;
    ProcessSerialNumber frontProcessSerialNumber{};
    std::uint32_t frontWindowIdentifier = 0;
    std::uint32_t frontMode = 0;
    int postedRecordCount = 0;
    ProcessSerialNumber postedSerialNumbers[maximumRecords] = {};
    std::uint8_t postedRecords[maximumRecords][recordLength] = {};
};

using FakeSkyLightStateFunction = FakeSkyLightState* (*)();

} // namespace wendlo::testing
