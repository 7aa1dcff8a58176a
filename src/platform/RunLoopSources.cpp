#include "platform/RunLoopSources.h"

#include <algorithm>

namespace wendlo {

void RunLoopSources::add(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode) {
    if (source && !contains(source, mode)) {
        added_.push_back({source, mode});
    }
}

void RunLoopSources::remove(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode) {
    std::erase_if(added_, [&](const Entry& entry) { return entry.source == source && entry.mode == mode; });
}

bool RunLoopSources::contains(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode) const {
    return std::any_of(added_.begin(), added_.end(),
                       [&](const Entry& entry) { return entry.source == source && entry.mode == mode; });
}

bool RunLoopSources::runsIn(const std::shared_ptr<RunLoopSource>& source, RunLoopMode running) const {
    return std::any_of(added_.begin(), added_.end(), [&](const Entry& entry) {
        return entry.source == source && runsInMode(entry.mode, running);
    });
}

void RunLoopSources::signal(const std::shared_ptr<RunLoopSource>& source) {
    if (source) {
        signalled_.push_back(source);
    }
}

bool RunLoopSources::hasRunnableSignal(RunLoopMode running) const {
    return std::any_of(signalled_.begin(), signalled_.end(), [&](const auto& entry) {
        auto source = entry.lock();
        return source && source->isValid() && runsIn(source, running);
    });
}

std::shared_ptr<RunLoopSource> RunLoopSources::takeFirstRunnableSignal(RunLoopMode running) {
    for (auto entry = signalled_.begin(); entry != signalled_.end();) {
        auto source = entry->lock();
        if (!source || !source->isValid()) {
            entry = signalled_.erase(entry);
        } else if (runsIn(source, running)) {
            signalled_.erase(entry);
            return source;
        } else {
            ++entry;
        }
    }
    return nullptr;
}

} // namespace wendlo
