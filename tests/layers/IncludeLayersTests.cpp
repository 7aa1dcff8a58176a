/*
 * Checks that the source tree's includes respect the layering written down in layers.txt. The
 * table is parsed into a map from layer to permitted layers; each source file is then assigned a
 * layer by its folder, and its include lines are matched by regular expression and compared with
 * that layer's set. One test runs this over the real tree, and the other over a small tree written
 * to a temporary folder, with known violations. Both read the real layers.txt, so a change to that
 * table can also change what the second test has to expect.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace wendlo {
namespace {

namespace fs = std::filesystem;

// The layers of src/ as src/layers.txt states them: each layer (a folder) and the layers it may
// include besides itself. A folder without a line belongs to the nearest folder above it with one.
struct LayerTable {
    // The sets are taken literally: permission is not passed on from one layer to the next, and a
    // subfolder with its own line does not inherit its parent's set.
    std::map<std::string, std::set<std::string>> allowed;

    // Takes the folder by value because it is shortened in place. With a line for windows but none
    // for windows/tracking, "windows/tracking" fails the first lookup, is cut to "windows" and is
    // found. An empty folder, as for a file directly under the root, yields nothing unless the
    // table names it.
    std::optional<std::string> layerOf(std::string folder) const {
        while (true) {
            if (allowed.count(folder)) {
                return folder;
            }
            const auto slash = folder.rfind('/');
            if (slash == std::string::npos) {
                return std::nullopt;
            }
            folder.erase(slash);
        }
    }
};

// Reads lines of the form "layer: name name". Blank lines, lines starting with # and lines without
// a colon are skipped, and a file that cannot be opened gives an empty table.
LayerTable readLayerTable(const fs::path& file) {
    LayerTable table;
    std::ifstream input(file);
    std::string line;
    while (std::getline(input, line)) {
        const auto colon = line.find(':');
        if (line.empty() || line.front() == '#' || colon == std::string::npos) {
            continue;
        }
        // Creates the entry even when no names follow the colon, so such a layer exists but may
        // include just itself. A repeated layer adds to the same set.
        auto& allowed = table.allowed[line.substr(0, colon)];
        std::istringstream names(line.substr(colon + 1));
        for (std::string name; names >> name;) {
            allowed.insert(name);
        }
    }
    return table;
}

// The layer an included header belongs to: a src/-relative path's folder, Qt, xcb, wayland or
// xkbcommon for those libraries' headers, nothing for the standard library and the other libraries.
std::optional<std::string> includedLayer(const LayerTable& table, const std::string& includingLayer,
                                         char delimiter, const std::string& header) {
    if (delimiter == '<') {
        // Two shapes count as Qt: class headers such as QString, and module paths such as
        // QtCore/qglobal.h. The expressions are static so that they are compiled once and not for
        // each include.
        static const std::regex qtHeader("^(Q[A-Z][A-Za-z]*|Qt[A-Za-z]*/.*)$");
        static const std::regex xcbHeader("^(xcb|X11)/.*$");
        static const std::regex waylandHeader("^wayland-client[a-z-]*\\.h$");
        static const std::regex xkbcommonHeader("^xkbcommon/.*$");
        if (std::regex_match(header, qtHeader)) {
            return "Qt";
        }
        if (std::regex_match(header, xcbHeader)) {
            return "xcb";
        }
        if (std::regex_match(header, waylandHeader)) {
            return "wayland";
        }
        if (std::regex_match(header, xkbcommonHeader)) {
            return "xkbcommon";
        }
        return std::nullopt;
    }
    const auto slash = header.rfind('/');
    if (slash == std::string::npos) {
        // A quoted name without a folder, such as "Shell.moc", is taken to lie beside the
        // including file and so can never be a violation.
        return includingLayer;
    }
    // Falls back to the bare folder name when no layer covers it, so that an include from an
    // unlisted folder is still reported instead of passing unnoticed.
    return table.layerOf(header.substr(0, slash)).value_or(header.substr(0, slash));
}

// Every include of the tree under `sourceRoot` that the table does not allow, as
// "FILE:LINE: LAYER -> LAYER (#include ...)", in file order.
std::vector<std::string> layerViolations(const fs::path& sourceRoot, const LayerTable& table) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(sourceRoot)) {
        const auto extension = entry.path().extension();
        if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no specified order; sorting makes the report repeatable. Capitals
    // sort before small letters, so overlay/Model.h comes before overlay/views/Card.cpp.
    std::sort(files.begin(), files.end());
    // Group 1 is the opening delimiter and group 2 the header. Spaces are allowed around the #,
    // but the line must begin with the directive, so one behind // does not match.
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"].*$)");
    std::vector<std::string> violations;
    for (const auto& file : files) {
        const auto relative = fs::relative(file, sourceRoot);
        const auto folder = relative.parent_path().generic_string();
        const auto layer = table.layerOf(folder);
        if (!layer) {
            // Reported once for the file, without a line number, and its includes are not examined
            // because there is no set to compare them with.
            violations.push_back(relative.generic_string() + ": the folder \"" + folder +
                                 "\" belongs to no layer of layers.txt");
            continue;
        }
        // Cannot throw, since layerOf returns only names that are keys of the table.
        const auto& allowed = table.allowed.at(*layer);
        std::ifstream input(file);
        std::string line;
        // The count advances in the loop header, so lines skipped by continue are numbered too.
        for (int number = 1; std::getline(input, line); ++number) {
            std::smatch match;
            if (!std::regex_match(line, match, include)) {
                continue;
            }
            const auto target = includedLayer(table, *layer, match[1].str().front(), match[2].str());
            // Headers without a layer, such as those of the standard library, pass, as do includes
            // within the same layer.
            if (target && *target != *layer && !allowed.count(*target)) {
                violations.push_back(relative.generic_string() + ":" + std::to_string(number) + ": " +
                                     *layer + " -> " + *target + " (" + line + ")");
            }
        }
    }
    return violations;
}

fs::path sourceRoot() {
    // The build has to define this macro as the path of the source folder.
    return WENDLO_SOURCE_DIR;
}

TEST(IncludeLayers, everyIncludeOfTheSourceTreeKeepsToTheLayers) {
    const auto table = readLayerTable(sourceRoot() / "layers.txt");
    // A missing or unreadable table would otherwise report each source file as belonging to no
    // layer; this stops with one clear message.
    ASSERT_TRUE(table.allowed.count("platform")) << "layers.txt has no platform line";
    for (const auto& violation : layerViolations(sourceRoot(), table)) {
        ADD_FAILURE() << "an include across the layers of src/layers.txt: " << violation;
    }
}

// The table read against a small tree: inversions are named with their file, line and edge, and the
// permitted edges (a subfolder of its layer, views with Qt, the application with every layer) pass.
TEST(IncludeLayers, namesEachIncludeTheTableDoesNotAllow) {
    const auto table = readLayerTable(sourceRoot() / "layers.txt");
    const auto root = fs::path(::testing::TempDir()) / "wendlo-include-layers";
    // Clears what an interrupted earlier run may have left, since stray files would add
    // violations.
    fs::remove_all(root);
    // Only the text of the include lines matters, so headers named here need not exist in the
    // tree.
    const std::map<std::string, std::string> tree = {
        {"switcher/Records.h",
         "#pragma once\n#include \"platform/Geometry.h\"\n#include \"overlay/Model.h\"\n"},
        {"platform/Values.h", "#include <string>\n#include \"platform/simulated/SimulatedDesktop.h\"\n"},
        {"platform/simulated/Desktop.cpp", "#include \"platform/posix/PosixFiles.h\"\n"},
        {"overlay/Model.h", "#include \"switcher/Records.h\"\n#include <QString>\n"},
        {"overlay/views/Card.cpp",
         "#include \"overlay/views/Card.h\"\n#include \"overlay/Model.h\"\n#include "
         "\"platform/qt/QtImages.h\"\n"
         "#include <QPainter>\n#include <QtCore/qglobal.h>\n#include <xcb/xcb.h>\n"
         "#include <wayland-client.h>\n"},
        {"windows/tracking/Tracker.cpp",
         "#include \"windows/Correlation.h\"\n#  include \"launcher/Mode.h\"\n"},
        {"app/shell/Shell.cpp",
         "#include \"platform/x11/X11Session.h\"\n#include \"Shell.moc\"\n#include <QMenu>\n"},
        {"tools/Tool.cpp", "#include \"switcher/Records.h\"\n"},
    };
    for (const auto& [path, text] : tree) {
        fs::create_directories((root / path).parent_path());
        // The temporary stream closes at the end of the statement, so the contents are written out
        // before the tree is scanned.
        std::ofstream(root / path) << text;
    }
    // Listed in the sorted order of the files. app/shell/Shell.cpp is absent because all its
    // includes are permitted, and the Tracker line keeps its odd spacing because the source line
    // is quoted as it stands.
    const std::vector<std::string> expected = {
        "overlay/Model.h:2: overlay -> Qt (#include <QString>)",
        "overlay/views/Card.cpp:6: overlay/views -> xcb (#include <xcb/xcb.h>)",
        "overlay/views/Card.cpp:7: overlay/views -> wayland (#include <wayland-client.h>)",
        "platform/Values.h:2: platform -> platform/simulated (#include "
        "\"platform/simulated/SimulatedDesktop.h\")",
        "platform/simulated/Desktop.cpp:1: platform/simulated -> platform/posix (#include "
        "\"platform/posix/PosixFiles.h\")",
        "switcher/Records.h:3: switcher -> overlay (#include \"overlay/Model.h\")",
        "tools/Tool.cpp: the folder \"tools\" belongs to no layer of layers.txt",
        "windows/tracking/Tracker.cpp:2: windows -> launcher (#  include \"launcher/Mode.h\")",
    };
    EXPECT_EQ(layerViolations(root, table), expected);
    fs::remove_all(root);
}

} // namespace
} // namespace wendlo
