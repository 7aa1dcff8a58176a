#include "platform/BufferedLogSink.h"

#include <gtest/gtest.h>

namespace wendlo {
namespace {

// What is logged before the program's sink exists reaches that sink, in order, once; what does not
// fit is counted, not lost without a word.
TEST(BufferedLogSinkTest, HandsTheEarlyMessagesToTheSinkThatTakesOverInOrderAndOnce) {
    auto early = std::make_shared<BufferedLogSink>();
    ScopedLogSink scope(early);
    const Logger log{LogCategory::lifecycle};
    log.error("first %{public}s", std::string("reason"));
    log.info("second");

    RecordingLogSink recording;
    early->replay(recording);
    EXPECT_EQ(recording.records(),
              (std::vector<LogRecord>{{LogCategory::lifecycle, LogLevel::error, "first reason"},
                                      {LogCategory::lifecycle, LogLevel::info, "second"}}));
    early->replay(recording);
    EXPECT_EQ(recording.records().size(), 2u);

    for (std::size_t index = 0; index < BufferedLogSink::capacity + 3; ++index) {
        log.info("flood");
    }
    RecordingLogSink later;
    early->replay(later);
    ASSERT_EQ(later.records().size(), BufferedLogSink::capacity + 1);
    EXPECT_EQ(later.records().back(),
              (LogRecord{LogCategory::lifecycle, LogLevel::error,
                         "3 earlier log messages did not fit in the start-up buffer"}));
}

} // namespace
} // namespace wendlo
