#pragma once

#include "platform/RunLoop.h"

#include <memory>
#include <utility>
#include <vector>

namespace wendlo {

// The sources of one run loop, each with the modes it was added in, and the signals not yet
// performed, in the order they came. A signal waits until its source is on the loop in a mode that
// runs; a signal of a source that is gone or invalidated is dropped.
class RunLoopSources {
public:
    void add(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode);
    void remove(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode);
    bool contains(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode) const;
    // Whether `source` is on the loop in a mode that runs while the loop runs in `running`.
    bool runsIn(const std::shared_ptr<RunLoopSource>& source, RunLoopMode running) const;

    void signal(const std::shared_ptr<RunLoopSource>& source);
    bool hasSignals() const { return !signalled_.empty(); }
    bool hasRunnableSignal(RunLoopMode running) const;
    // Every pending signal, taken out in order.
    std::vector<std::weak_ptr<RunLoopSource>> takeSignals() { return std::exchange(signalled_, {}); }
    // The earliest signalled source that runs in `running`, taken out of the signals; null when none.
    std::shared_ptr<RunLoopSource> takeFirstRunnableSignal(RunLoopMode running);

private:
    struct Entry {
        std::shared_ptr<RunLoopSource> source;
        RunLoopMode mode;
    };

    std::vector<Entry> added_;
    std::vector<std::weak_ptr<RunLoopSource>> signalled_;
};

} // namespace wendlo
