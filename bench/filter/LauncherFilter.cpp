// Prints the lines of a file that match a query, best first by the launcher's match score (equal
// scores in file order), so that the ranking can be timed against other command-line filters on the
// same input. Usage: launcher-filter QUERY [FILE]; without FILE, standard input is read.
#include "launcher/LauncherMatchScore.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Straight into the string, grown ahead of the data: a file is read in one go at its own size.
bool readAll(std::FILE* file, std::string& contents) {
    std::size_t size = 0;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long end = std::ftell(file);
        size = end > 0 ? std::size_t(end) : 0;
        std::rewind(file);
    }
    contents.resize(std::max<std::size_t>(size + 1, 1 << 16));
    std::size_t filled = 0;
    for (std::size_t count;
         (count = std::fread(contents.data() + filled, 1, contents.size() - filled, file)) > 0;) {
        filled += count;
        if (filled == contents.size()) {
            contents.resize(2 * contents.size());
        }
    }
    contents.resize(filled);
    return std::ferror(file) == 0;
}

std::vector<std::string_view> splitLines(std::string_view contents) {
    std::vector<std::string_view> lines;
    while (!contents.empty()) {
        const std::size_t end = std::min(contents.find('\n'), contents.size());
        std::string_view line = contents.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        contents.remove_prefix(std::min(end + 1, contents.size()));
    }
    return lines;
}

struct Match {
    std::int64_t score;
    std::size_t line;
};

} // namespace

int main(int argumentCount, char** arguments) {
    if (argumentCount < 2 || argumentCount > 3 || std::string_view(arguments[1]).starts_with("--")) {
        std::fprintf(stderr, "usage: launcher-filter QUERY [FILE]\n");
        return 2;
    }
    std::FILE* input = argumentCount == 3 ? std::fopen(arguments[2], "rb") : stdin;
    if (!input) {
        std::perror(arguments[2]);
        return 1;
    }
    std::string contents;
    const bool read = readAll(input, contents);
    if (input != stdin) {
        std::fclose(input);
    }
    if (!read) {
        std::fprintf(stderr, "launcher-filter: cannot read the input\n");
        return 1;
    }

    const std::vector<std::string_view> lines = splitLines(contents);
    const wendlo::FoldedSearchText query(arguments[1]);
    wendlo::FoldedSearchText candidate;
    std::vector<Match> matches;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        candidate.assign(lines[index]);
        if (const auto score = wendlo::launcherMatchScore(query, candidate)) {
            matches.push_back({*score, index});
        }
    }
    std::stable_sort(matches.begin(), matches.end(),
                     [](const Match& left, const Match& right) { return left.score > right.score; });

    std::string output;
    for (const Match& match : matches) {
        output.append(lines[match.line]).push_back('\n');
    }
    std::fwrite(output.data(), 1, output.size(), stdout);
    return matches.empty() ? 1 : 0;
}
