// Writes COUNT made-up launcher candidates, one a line ("application title" or an application name),
// the input for timing launcher-filter against other filters. Usage: launcher-candidates COUNT
#include "LauncherCandidates.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argumentCount, char** arguments) {
    const long count = argumentCount == 2 ? std::strtol(arguments[1], nullptr, 10) : 0;
    if (count <= 0) {
        std::fprintf(stderr, "usage: launcher-candidates COUNT\n");
        return 2;
    }
    std::string output;
    for (const std::string& candidate : wendlo::bench::makeMixedCandidates(std::size_t(count))) {
        output.append(candidate).push_back('\n');
    }
    std::fwrite(output.data(), 1, output.size(), stdout);
    return 0;
}
