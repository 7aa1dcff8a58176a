// Writes the scenario of a generated desktop (the one SwitcherPressBenchmark times) to standard
// output. Usage: wendlo-scenario WINDOWS [PROCESSES]
// PROCESSES defaults to one application for every twenty windows.
#include "GeneratedDesktop.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

long positiveNumber(const char* text) {
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && number > 0 ? number : 0;
}

} // namespace

int main(int argumentCount, char** arguments) {
    const long windows = argumentCount >= 2 ? positiveNumber(arguments[1]) : 0;
    const long processes =
        argumentCount == 3 ? positiveNumber(arguments[2]) : wendlo::bench::processCountFor(windows);
    if (argumentCount < 2 || argumentCount > 3 || windows <= 0 || processes <= 0) {
        std::fprintf(stderr, "usage: wendlo-scenario WINDOWS [PROCESSES]\n");
        return 2;
    }
    const std::string text = wendlo::bench::generatedScenario(windows, processes).dump(1) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
