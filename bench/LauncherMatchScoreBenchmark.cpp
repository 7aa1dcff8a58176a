/*
 * Times the scoring of 10,000 mixed candidates against one query, with the candidates folded
 * beforehand and with plain text, and times the folding on its own. The texts and their folded
 * forms are function-local statics, built on first use and then shared by the benchmarks. A
 * benchmark's argument is an index into the query list, which also supplies the label of its
 * result.
 */
#include "LauncherCandidates.h"
#include "launcher/LauncherMatchScore.h"

#include <benchmark/benchmark.h>

namespace wendlo {
namespace {

constexpr std::size_t candidateCount = 10'000;

const std::vector<std::string>& candidates() {
    static const std::vector<std::string> texts = bench::makeMixedCandidates(candidateCount);
    return texts;
}

// Fills the list inside a lambda that is called at once, so that the static can be const. The
// folded texts stand in the order of candidates().
const std::vector<FoldedSearchText>& foldedCandidates() {
    static const std::vector<FoldedSearchText> folded = [] {
        std::vector<FoldedSearchText> result;
        for (const std::string& text : candidates()) {
            result.emplace_back(text);
        }
        return result;
    }();
    return folded;
}

// Queries of 1, 3 and 6 characters, one that matches no candidate at all, and one that matches none
// although most candidates hold its letters (so that no shortcut rules them out).
const char* const queries[] = {"s", "doc", "réport", "qxzjvk", "tuuuuu"};

void reportPerCandidate(benchmark::State& state, std::size_t matches) {
    state.SetItemsProcessed(std::int64_t(state.iterations() * candidateCount));
    // The library multiplies such a counter by the iterations and divides it by the time; the
    // inverted one below is its reciprocal. A pass of 2 ms over 10,000 candidates thus shows 5
    // million candidates a second and 200 ns a candidate.
    state.counters["candidates/s"] =
        benchmark::Counter(double(candidateCount), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["s/candidate"] = benchmark::Counter(
        double(candidateCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["matches"] = double(matches);
    state.SetLabel(queries[state.range(0)]);
}

// The keystroke path: the query folded once, every candidate folded when it was listed.
void scoreFoldedCandidates(benchmark::State& state) {
    const FoldedSearchText query(queries[state.range(0)]);
    // Fetched ahead of the timed loop, because the first call folds all the candidates.
    const auto& folded = foldedCandidates();
    std::size_t matches = 0;
    for (auto _ : state) {
        // Starting again at zero on each pass leaves the matches of one pass after the loop,
        // whatever number of iterations the library chose.
        matches = 0;
        for (const FoldedSearchText& candidate : folded) {
            const auto score = launcherMatchScore(query, candidate);
            matches += score.has_value();
            benchmark::DoNotOptimize(score);
        }
    }
    // Indexes 3 and 4 are the two queries meant to match nothing. Reordering the query list means
    // changing this condition too.
    if (state.range(0) >= 3 && matches != 0) {
        state.SkipWithError("the query meant to match nothing matched");
    }
    reportPerCandidate(state, matches);
}
// The range includes both ends, one run for each of the five queries; a new query needs a higher
// end.
BENCHMARK(scoreFoldedCandidates)->DenseRange(0, 4);

// What every keystroke would cost if candidates were folded each time.
void scoreUnfoldedCandidates(benchmark::State& state) {
    const char* query = queries[state.range(0)];
    std::size_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        for (const std::string& candidate : candidates()) {
            const auto score = launcherMatchScore(query, candidate);
            matches += score.has_value();
            benchmark::DoNotOptimize(score);
        }
    }
    reportPerCandidate(state, matches);
}
BENCHMARK(scoreUnfoldedCandidates)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void foldCandidates(benchmark::State& state) {
    FoldedSearchText folded;
    for (auto _ : state) {
        for (const std::string& candidate : candidates()) {
            // One object takes every text in turn, so no new object is constructed for each
            // candidate.
            folded.assign(candidate);
            benchmark::DoNotOptimize(folded.characters().data());
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * candidateCount));
    state.counters["s/candidate"] = benchmark::Counter(
        double(candidateCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(foldCandidates)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace wendlo

BENCHMARK_MAIN();
