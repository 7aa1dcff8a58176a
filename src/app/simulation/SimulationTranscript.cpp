/*
 * Gathers log records and overlay text in one list, which takeLines swaps out, leaving an empty
 * list for later lines.
 */
#include "app/simulation/SimulationTranscript.h"

namespace wendlo {

void SimulationTranscript::receive(const LogRecord& record) {
    lines_.push_back("[" + std::string(record.category) + "] " + std::string(logLevelName(record.level)) +
                     ": " + record.text);
}

std::vector<std::string> SimulationTranscript::takeLines() {
    std::vector<std::string> taken;
    taken.swap(lines_);
    return taken;
}

} // namespace wendlo
