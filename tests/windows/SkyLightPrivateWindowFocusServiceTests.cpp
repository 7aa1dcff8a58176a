/*
 * Checks the private window focus service against fake framework libraries that are really loaded
 * and that record the calls made into them. The service resolves its symbols when constructed, and
 * focusWindow then looks up a process serial number, makes that process frontmost for the window
 * and posts two event records. A test fetches the recorded state first, which resets it, sets the
 * results the fake should return, and builds the service afterwards. Failures are judged by the
 * return value, the log lines and how far the sequence got.
 */
#include "platform/posix/PosixDynamicLoader.h"
#include "skylight/FakeSkyLight.h"
#include "support/SimulatedSession.h"
#include "windows/SkyLightPrivateWindowFocusService.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace wendlo::testing {
namespace {

using Service = SkyLightPrivateWindowFocusService;

const std::string unavailableLine =
    "SkyLight framework unavailable — private window focus disabled, public activation only";
const std::string symbolsMissingLine =
    "SkyLight private symbols missing — private window focus disabled, public activation only";

// Loads one variant of the stand-in framework with the real loader and hands out its recorded state,
// reset for each test.
class PrivateWindowFocus : public ::testing::Test {
protected:
    SimulatedSession session;
    std::shared_ptr<PosixDynamicLoader> loader = std::make_shared<PosixDynamicLoader>();

    // Returns a reference into the loaded library, so a test can set a result there and the
    // service's later calls will see it. The service opens the same path, which under POSIX yields
    // the same loaded library and therefore the same state. Call this before the service is used,
    // since it wipes what was recorded.
    FakeSkyLightState& stateOf(const char* path) {
        void* library = loader->open(path, DynamicLoadingMode::lazy);
        EXPECT_NE(library, nullptr) << path;
        auto state =
            reinterpret_cast<FakeSkyLightStateFunction>(loader->symbol(library, "wendloFakeSkyLightState"));
        *state() = FakeSkyLightState{};
        return *state();
    }

    // Looks "GetProcessForPID" up in the library itself, which stands in for the process's own symbols.
    Service::LoadedSymbolLookup lookupIn(const char* path) {
        void* library = loader->open(path, DynamicLoadingMode::lazy);
        // The lookup holds the fixture pointer and the raw library handle, so a service that keeps
        // it must not outlive the fixture. The tests meet this by owning their services as locals.
        return [this, library](const char* name) { return loader->symbol(library, name); };
    }

    std::unique_ptr<Service> completeService() {
        return std::make_unique<Service>(loader, WENDLO_FAKE_SKYLIGHT_COMPLETE,
                                         lookupIn(WENDLO_FAKE_SKYLIGHT_COMPLETE));
    }

    std::vector<std::string> lines() const { return session.log->texts(LogCategory::windowActivation); }
};

// With just a loader the service uses its default framework path, and this test expects that path
// not to load. The error is logged once, at construction, and later focus calls return false
// without adding a line.
TEST_F(PrivateWindowFocus, WithoutTheFrameworkEveryCallFailsSilently) {
    Service service(loader);
    EXPECT_EQ(lines(), std::vector<std::string>{unavailableLine});
    EXPECT_EQ(session.log->records().front().level, LogLevel::error);
    EXPECT_FALSE(service.focusWindow(258, 4242));
    EXPECT_FALSE(service.focusWindow(259, 4243));
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(PrivateWindowFocus, MissingSymbolsDisableIt) {
    struct SymbolCase {
        const char* name;
        const char* framework;
        std::optional<const char*> processSymbols; // none: the test program's own symbols
    };
    // The first case passes no lookup, so the search for the process function goes to the test
    // program itself, which lacks it. The second searches a library without that function, and the
    // third has a framework without the front-process call.
    const SymbolCase cases[] = {
        {"no process lookup in the process", WENDLO_FAKE_SKYLIGHT_COMPLETE, std::nullopt},
        {"no process lookup in the library", WENDLO_FAKE_SKYLIGHT_WITHOUT_PROCESS_LOOKUP,
         WENDLO_FAKE_SKYLIGHT_WITHOUT_PROCESS_LOOKUP},
        {"no front-process call", WENDLO_FAKE_SKYLIGHT_WITHOUT_FRONT_PROCESS,
         WENDLO_FAKE_SKYLIGHT_WITHOUT_FRONT_PROCESS},
    };
    for (const SymbolCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The session is shared by the cases, so without clearing, the second case would still see
        // the line of the first.
        session.log->clear();
        FakeSkyLightState& state = stateOf(testCase.framework);
        Service service(loader, testCase.framework,
                        testCase.processSymbols ? lookupIn(*testCase.processSymbols)
                                                : Service::LoadedSymbolLookup{});
        EXPECT_EQ(lines(), std::vector<std::string>{symbolsMissingLine});
        EXPECT_FALSE(service.focusWindow(258, 4242));
        EXPECT_EQ(lines().size(), 1u);
        // The counters start from zero and count calls, so a sum of zero means that none of the
        // three steps was reached.
        EXPECT_EQ(state.processLookups + state.setFrontProcessCalls + state.postedRecordCount, 0);
    }
}

TEST_F(PrivateWindowFocus, MakesTheProcessFrontmostAndPostsBothRecords) {
    FakeSkyLightState& state = stateOf(WENDLO_FAKE_SKYLIGHT_COMPLETE);
    auto service = completeService();
    EXPECT_TRUE(service->focusWindow(258, 4242));

    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(state.lookedUpProcessIdentifier, 4242);
    // The fake records the serial number as it was handed in, which shows that the service zeroes
    // the structure before the lookup fills it.
    EXPECT_EQ(state.serialNumberBeforeLookup.highLongOfPSN, 0u);
    EXPECT_EQ(state.serialNumberBeforeLookup.lowLongOfPSN, 0u);
    EXPECT_EQ(state.setFrontProcessCalls, 1);
    EXPECT_EQ(state.frontProcessSerialNumber.lowLongOfPSN, 0x22u);
    EXPECT_EQ(state.frontWindowIdentifier, 258u);
    EXPECT_EQ(state.frontMode, 0x200u);
    // Fatal on mismatch, because the loop below reads both recorded entries.
    ASSERT_EQ(state.postedRecordCount, 2);

    std::uint8_t expected[248] = {};
    expected[0x04] = 0xF8;
    // The end of the range is exclusive, so this fills the sixteen bytes from 0x20 to 0x2F.
    std::fill(expected + 0x20, expected + 0x30, 0xFF);
    expected[0x3A] = 0x10;
    // Window 258 is 0x0102, so its low byte 0x02 goes to 0x3C and 0x01 to 0x3D, while 0x3E and
    // 0x3F stay zero.
    expected[0x3C] = 0x02;
    expected[0x3D] = 0x01;
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        // The two records differ in this byte alone, 1 in the first and 2 in the second, so one
        // buffer serves for both. Posting them in the other order would fail here.
        expected[0x08] = static_cast<std::uint8_t>(index + 1);
        EXPECT_TRUE(std::equal(expected, expected + 248, state.postedRecords[index]));
        EXPECT_EQ(state.postedSerialNumbers[index].highLongOfPSN, 0x11u);
        EXPECT_EQ(state.postedSerialNumbers[index].lowLongOfPSN, 0x22u);
    }
}

TEST_F(PrivateWindowFocus, RecordsCarryTheWholeWindowNumberLeastSignificantByteFirst) {
    // Four different bytes expose a swapped order or a number cut to 16 bits, which a small
    // identifier would not show in the upper two.
    const auto record = Service::makeEventRecord(0x02, 0xA1B2C3D4);
    EXPECT_EQ(record[0x3C], 0xD4);
    EXPECT_EQ(record[0x3D], 0xC3);
    EXPECT_EQ(record[0x3E], 0xB2);
    EXPECT_EQ(record[0x3F], 0xA1);
    EXPECT_EQ(record.size(), 248u);
}

TEST_F(PrivateWindowFocus, NoSerialNumberMeansNoFocus) {
    FakeSkyLightState& state = stateOf(WENDLO_FAKE_SKYLIGHT_COMPLETE);
    state.processLookupStatus = -600;
    auto service = completeService();
    EXPECT_FALSE(service->focusWindow(258, 4242));
    EXPECT_EQ(lines(), std::vector<std::string>{
                           "private focus: no process serial number for process 4242 (status -600)"});
    // A failed lookup ends the sequence, as there is no serial number to pass on to the
    // front-process call.
    EXPECT_EQ(state.setFrontProcessCalls, 0);
}

TEST_F(PrivateWindowFocus, AFailedFrontProcessCallPostsNothing) {
    FakeSkyLightState& state = stateOf(WENDLO_FAKE_SKYLIGHT_COMPLETE);
    state.setFrontProcessResult = 1000;
    auto service = completeService();
    EXPECT_FALSE(service->focusWindow(258, 4242));
    EXPECT_EQ(lines(),
              std::vector<std::string>{
                  "private focus: _SLPSSetFrontProcessWithOptions failed for window 258 (error 1000)"});
    EXPECT_EQ(state.postedRecordCount, 0);
}

TEST_F(PrivateWindowFocus, FailedPostsAreLoggedButTheFocusStands) {
    FakeSkyLightState& state = stateOf(WENDLO_FAKE_SKYLIGHT_COMPLETE);
    state.postEventRecordResults[0] = 1001;
    state.postEventRecordResults[1] = 1002;
    auto service = completeService();
    // The result is decided by the front-process call, which has already succeeded when the posts
    // fail. A failure of the first post does not stop the second, so both records are counted and
    // both errors logged in order.
    EXPECT_TRUE(service->focusWindow(258, 4242));
    EXPECT_EQ(state.postedRecordCount, 2);
    // The extra parentheses keep the comma between the two strings from splitting the macro's
    // arguments.
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "private focus: SLPSPostEventRecordTo (kind 1) failed for window 258 (error 1001)",
                           "private focus: SLPSPostEventRecordTo (kind 2) failed for window 258 (error 1002)",
                       }));
}

} // namespace
} // namespace wendlo::testing
