/*
 * Turns a JSON description of a desktop into a Scenario and plays a Scenario onto a
 * SimulatedDesktop. The parsing functions share one FieldReader, which keeps the first problem;
 * later readers may still run after it, but the half-filled Scenario is then dropped and the
 * problem returned with the file's name in front. Applications are read before windows and the
 * frontmost application, because those refer to them by name or process identifier. Keys that no
 * reader asks for are ignored, so a misspelt optional field silently takes its default.
 */
#include "app/simulation/Scenario.h"

#include "platform/PathComponents.h"
#include "platform/posix/FileContents.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_set>

namespace wendlo {

namespace {

using Json = nlohmann::json;

// Reads fields of a JSON document while keeping the path to the field being read, so that the first
// problem is reported as "applications[2].windows[0].bounds: expected …".
class FieldReader {
public:
    bool failed() const { return !error_.empty(); }
    // The first problem found, "PATH: what was expected".
    const std::string& error() const { return error_; }

    // Later problems are dropped, since they may merely follow from the first. Callers carry on
    // with a fallback value after a failure, so they must check failed() before they trust what
    // was read.
    void fail(const std::string& path, const std::string& expectation) {
        if (error_.empty()) {
            error_ = path + ": " + expectation;
        }
    }

    // An explicit null counts as a missing field. A null result therefore means either "not there"
    // or "the parent is not an object", and failed() tells the two apart. The pointer leads into
    // the parsed document and is valid as long as that is.
    const Json* optionalField(const Json& object, const std::string& path, const char* key) {
        if (!object.is_object()) {
            fail(path, "expected an object");
            return nullptr;
        }
        auto found = object.find(key);
        return found == object.end() || found->is_null() ? nullptr : &*found;
    }

    const Json* requiredField(const Json& object, const std::string& path, const char* key) {
        const Json* field = optionalField(object, path, key);
        // If the parent was not an object, optionalField has already reported that, which says
        // more than a missing field would.
        if (!field && !failed()) {
            fail(join(path, key), "is missing");
        }
        return field;
    }

    std::string readString(const Json& object, const std::string& path, const char* key,
                           std::string fallback = {}) {
        const Json* field = optionalField(object, path, key);
        if (!field) {
            return fallback;
        }
        // The type is checked before the conversion in each reader here, because get() throws on a
        // value of another kind and a bad scenario should end as a Failure instead.
        if (!field->is_string()) {
            fail(join(path, key), "expected a string");
            return fallback;
        }
        return field->get<std::string>();
    }

    // Keeps a missing field apart from an empty string: without the key the result is nullopt,
    // with "" it is an empty text. A value of the wrong type also gives an empty text, but with
    // the failure recorded.
    std::optional<std::string> readOptionalString(const Json& object, const std::string& path,
                                                  const char* key) {
        if (!optionalField(object, path, key)) {
            return std::nullopt;
        }
        return readString(object, path, key);
    }

    bool readBoolean(const Json& object, const std::string& path, const char* key, bool fallback) {
        const Json* field = optionalField(object, path, key);
        if (!field) {
            return fallback;
        }
        if (!field->is_boolean()) {
            fail(join(path, key), "expected true or false");
            return fallback;
        }
        return field->get<bool>();
    }

    // A number that `accepts`; `expectation` says which when it does not.
    template <class Acceptance>
    double readNumber(const Json& object, const std::string& path, const char* key, double fallback,
                      Acceptance accepts, const char* expectation) {
        const Json* field = optionalField(object, path, key);
        if (!field) {
            return fallback;
        }
        if (!field->is_number() || !accepts(field->get<double>())) {
            fail(join(path, key), expectation);
            return fallback;
        }
        return field->get<double>();
    }

    // Both limits are included. A number written with a fraction, such as 3.0, is refused because
    // JSON for Modern C++ stores it as floating point. The fallback is returned without a range
    // check, so a caller whose fallback can leave the range must test the result, as readWindows
    // does.
    std::int64_t readInteger(const Json& object, const std::string& path, const char* key,
                             std::int64_t fallback, std::int64_t minimum, std::int64_t maximum) {
        const Json* field = optionalField(object, path, key);
        if (!field) {
            return fallback;
        }
        if (!field->is_number_integer() || field->get<std::int64_t>() < minimum ||
            field->get<std::int64_t>() > maximum) {
            fail(join(path, key), "expected a whole number from " + std::to_string(minimum) + " to " +
                                      std::to_string(maximum));
            return fallback;
        }
        return field->get<std::int64_t>();
    }

    // Gives either exactly `count` finite numbers or nothing, so callers may index the result
    // without checking its size. Nothing together with no failure means that the field was
    // missing.
    std::optional<std::vector<double>> readNumbers(const Json& object, const std::string& path,
                                                   const char* key, std::size_t count,
                                                   const char* expectation) {
        const Json* field = optionalField(object, path, key);
        if (!field) {
            return std::nullopt;
        }
        if (!field->is_array() || field->size() != count) {
            fail(join(path, key), expectation);
            return std::nullopt;
        }
        std::vector<double> numbers;
        for (const Json& element : *field) {
            if (!element.is_number() || !std::isfinite(element.get<double>())) {
                fail(join(path, key), expectation);
                return std::nullopt;
            }
            numbers.push_back(element.get<double>());
        }
        return numbers;
    }

    // Every frame of a desktop has an area: a window or screen of no size, or of a negative one, is
    // a mistake in the scenario that would only show later as a strange layout.
    std::optional<Rect> readRect(const Json& object, const std::string& path, const char* key) {
        // For example [0, 25, 1440, 875] passes, while [0, 25, 0, 875] fails on its width. The
        // origin may be negative, as for a screen to the left of the main one.
        const auto numbers =
            readNumbers(object, path, key, 4, "expected an array of four numbers [x, y, width, height]");
        if (!numbers) {
            return std::nullopt;
        }
        if ((*numbers)[2] <= 0 || (*numbers)[3] <= 0) {
            fail(join(path, key), "expected a positive width and height");
            return std::nullopt;
        }
        return Rect::make((*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]);
    }

    std::optional<Point> readPoint(const Json& object, const std::string& path, const char* key) {
        const auto numbers = readNumbers(object, path, key, 2, "expected an array of two numbers [x, y]");
        if (!numbers) {
            return std::nullopt;
        }
        return Point{(*numbers)[0], (*numbers)[1]};
    }

    // Null means missing or not an array; in the second case the failure is recorded. Callers
    // treat null as an empty list, except readScreens, which falls back to default screens.
    const Json* readArray(const Json& object, const std::string& path, const char* key) {
        const Json* field = optionalField(object, path, key);
        if (field && !field->is_array()) {
            fail(join(path, key), "expected an array");
            return nullptr;
        }
        return field;
    }

    // At the top of the document the path is empty and the key stands alone: "screens". Further
    // down, "screens[0]" and "frame" make "screens[0].frame".
    static std::string join(const std::string& path, const char* key) {
        return path.empty() ? key : path + "." + key;
    }
    static std::string index(const std::string& path, std::size_t position) {
        return path + "[" + std::to_string(position) + "]";
    }

private:
    // Empty stands for "no problem so far". A recorded problem cannot be empty, as fail() puts ":
    // " into it.
    std::string error_;
};

std::optional<ActivationPolicy> activationPolicyNamed(std::string_view name) {
    if (name == "regular") {
        return ActivationPolicy::regular;
    }
    if (name == "accessory") {
        return ActivationPolicy::accessory;
    }
    if (name == "prohibited") {
        return ActivationPolicy::prohibited;
    }
    return std::nullopt;
}

void readScreens(FieldReader& reader, const Json& root, Scenario& scenario) {
    const Json* screens = reader.readArray(root, "", "screens");
    // A missing list takes the screens of a freshly made desktop, whereas an empty list is refused
    // at the end of this function.
    if (!screens) {
        scenario.screens = SimulatedDesktop().screens();
        return;
    }
    for (std::size_t position = 0; position < screens->size() && !reader.failed(); ++position) {
        const std::string path = FieldReader::index("screens", position);
        const Json& entry = (*screens)[position];
        SimulatedScreen screen;
        if (reader.requiredField(entry, path, "frame")) {
            screen.frame = reader.readRect(entry, path, "frame").value_or(Rect{});
        }
        // Without a visible frame of its own the whole screen is usable, so this must come after
        // `frame` has been read.
        screen.visibleFrame = reader.readRect(entry, path, "visibleFrame").value_or(screen.frame);
        screen.backingScaleFactor = reader.readNumber(
            entry, path, "backingScale", 2.0, [](double scale) { return scale > 0; },
            "expected a positive number");
        scenario.screens.push_back(screen);
    }
    if (scenario.screens.empty() && !reader.failed()) {
        reader.fail("screens", "expected at least one screen");
    }
}

void readApplications(FieldReader& reader, const Json& root, Scenario& scenario) {
    const Json* applications = reader.readArray(root, "", "applications");
    // Windows and the frontmost application are matched by process identifier, so a duplicate
    // would make those references ambiguous.
    std::unordered_set<ProcessIdentifier> processIdentifiers;
    for (std::size_t position = 0; applications && position < applications->size() && !reader.failed();
         ++position) {
        const std::string path = FieldReader::index("applications", position);
        const Json& entry = (*applications)[position];
        SimulatedApplication application;
        if (!reader.requiredField(entry, path, "processIdentifier")) {
            return;
        }
        // Runs from 1 to 2147483647. Zero is kept out because currentProcessIdentifier uses it for
        // "no application marked"; a marked application numbered 0 would pass for none.
        application.processIdentifier = static_cast<ProcessIdentifier>(
            reader.readInteger(entry, path, "processIdentifier", 0, 1, 0x7fffffff));
        if (!processIdentifiers.insert(application.processIdentifier).second) {
            reader.fail(FieldReader::join(path, "processIdentifier"),
                        "expected a process identifier no other application has");
        }
        application.localizedName = reader.readOptionalString(entry, path, "name");
        application.bundleIdentifier = reader.readString(entry, path, "bundleIdentifier");
        application.bundlePath = reader.readString(entry, path, "bundlePath");
        const std::string policy = reader.readString(entry, path, "activationPolicy", "regular");
        if (auto parsed = activationPolicyNamed(policy)) {
            application.activationPolicy = *parsed;
        } else {
            reader.fail(FieldReader::join(path, "activationPolicy"),
                        "expected \"regular\", \"accessory\" or \"prohibited\"");
        }
        // The icon is the given text with a size of 32 by 32 and no further content; without the
        // field the application has no icon.
        if (auto icon = reader.readOptionalString(entry, path, "icon")) {
            application.icon = std::make_shared<const Image>(Image{*icon, {32, 32}, {}});
        }
        application.isHidden = reader.readBoolean(entry, path, "hidden", false);
        application.respondsToAccessibility = reader.readBoolean(entry, path, "answersAccessibility", true);
        application.exposesWindowsToAccessibility = reader.readBoolean(entry, path, "windowsReadable", true);
        application.acceptsAccessibilityObservers = reader.readBoolean(entry, path, "acceptsObservers", true);
        if (reader.readBoolean(entry, path, "isWendlo", false)) {
            // A value other than zero shows that an earlier application already carried the mark.
            if (scenario.currentProcessIdentifier != 0) {
                reader.fail(FieldReader::join(path, "isWendlo"),
                            "expected only one application marked as Wendlo");
            }
            scenario.currentProcessIdentifier = application.processIdentifier;
        }
        scenario.applications.push_back(std::move(application));
    }
    // Without a marked application, Wendlo runs as the desktop's own process, which no other
    // application may then claim.
    const ProcessIdentifier ownProcess = SimulatedDesktop().currentProcessIdentifier();
    // This has to wait until the whole list is read, since the mark may sit on a later
    // application. Once one is marked the loop does not run, and the default identifier is free
    // for others.
    for (std::size_t position = 0;
         scenario.currentProcessIdentifier == 0 && position < scenario.applications.size(); ++position) {
        if (scenario.applications[position].processIdentifier == ownProcess) {
            reader.fail(FieldReader::join(FieldReader::index("applications", position), "processIdentifier"),
                        "expected a process identifier other than Wendlo's own, " +
                            std::to_string(ownProcess) + " (or \"isWendlo\": true)");
        }
    }
}

// Accepts a string, compared with the applications' names, or a whole number, compared with their
// process identifiers. Names need not be unique: the first match in the scenario's order wins, so
// a later namesake can be reached by number only. A missing field gives nothing without a failure,
// and a reference that matches nobody is a failure.
std::optional<ProcessIdentifier> resolveApplication(FieldReader& reader, const Scenario& scenario,
                                                    const Json& entry, const std::string& path,
                                                    const char* key) {
    const Json* field = reader.optionalField(entry, path, key);
    if (!field) {
        return std::nullopt;
    }
    for (const SimulatedApplication& application : scenario.applications) {
        const bool matchesName = field->is_string() && application.localizedName == field->get<std::string>();
        const bool matchesNumber =
            field->is_number_integer() && application.processIdentifier == field->get<std::int64_t>();
        if (matchesName || matchesNumber) {
            return application.processIdentifier;
        }
    }
    reader.fail(FieldReader::join(path, key),
                "expected the name or process identifier of an application of the scenario");
    return std::nullopt;
}

std::optional<std::uint32_t> colourNamed(const std::string& text) {
    // The digits are checked one by one because stoul would also take a sign, a space or a "0x"
    // prefix. Six hexadecimal digits fit the result, so the conversion cannot throw.
    if (text.size() != 7 || text[0] != '#' ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
        return std::nullopt;
    }
    // Red ends up in the highest of the three bytes: "#1A2B3C" becomes 0x1A2B3C, with 0x1A for
    // red, 0x2B for green and 0x3C for blue.
    return static_cast<std::uint32_t>(std::stoul(text.substr(1), nullptr, 16));
}

void readScreenCapture(FieldReader& reader, const Json& root, Scenario& scenario) {
    const Json* capture = reader.optionalField(root, "", "screenCapture");
    if (!capture) {
        return;
    }
    // The default passed in is the value the Scenario already holds, so a block without "latency"
    // leaves it unchanged.
    scenario.screenCapture.latency = reader.readNumber(
        *capture, "screenCapture", "latency", scenario.screenCapture.latency,
        [](double seconds) { return seconds >= 0 && seconds <= 60; }, "expected seconds from 0 to 60");
    scenario.screenCapture.inventoryFails =
        reader.readBoolean(*capture, "screenCapture", "inventoryFails", false);
}

void readWindows(FieldReader& reader, const Json& root, Scenario& scenario) {
    const Json* windows = reader.readArray(root, "", "windows");
    // 4294967295 is left out: the desktop numbers the next window after the highest, which would wrap.
    constexpr std::int64_t largestIdentifier = 0xfffffffe;
    // The number for the next window that names none, one above the highest so far. Windows with
    // no identifier, then 10, then 3, then none again get 1, 10, 3 and 11. It is 64 bits wide so
    // that going past the largest identifier can be noticed instead of wrapping.
    std::int64_t nextIdentifier = 1;
    std::unordered_set<std::int64_t> identifiers;
    for (std::size_t position = 0; windows && position < windows->size() && !reader.failed(); ++position) {
        const std::string path = FieldReader::index("windows", position);
        const Json& entry = (*windows)[position];
        if (!reader.requiredField(entry, path, "application")) {
            return;
        }
        SimulatedWindow window;
        // Zero is merely a filler here: the field is known to exist, so an empty result means that
        // resolveApplication has recorded a failure.
        window.owningProcessIdentifier =
            resolveApplication(reader, scenario, entry, path, "application").value_or(0);
        const std::int64_t identifier =
            reader.readInteger(entry, path, "windowIdentifier", nextIdentifier, 1, largestIdentifier);
        // Reached when the window before took 4294967294 and this one names no identifier: the
        // fallback is then 4294967295, which readInteger hands back unchecked.
        if (identifier > largestIdentifier) {
            reader.fail(FieldReader::join(path, "windowIdentifier"),
                        "is missing, and none is left after " + std::to_string(largestIdentifier));
        }
        // An explicit identifier can also clash with one given out automatically: if the first
        // window names none and the second asks for 1, the second is refused.
        if (!identifiers.insert(identifier).second) {
            reader.fail(FieldReader::join(path, "windowIdentifier"),
                        "expected an identifier no other window has");
        }
        window.windowIdentifier = static_cast<WindowIdentifier>(identifier);
        nextIdentifier = std::max(nextIdentifier, identifier + 1);
        window.title = reader.readString(entry, path, "title");
        if (reader.requiredField(entry, path, "bounds")) {
            window.bounds = reader.readRect(entry, path, "bounds").value_or(Rect{});
        }
        window.layer = reader.readInteger(entry, path, "layer", 0, -2147483648LL, 2147483647LL);
        window.alpha = reader.readNumber(
            entry, path, "alpha", 1.0, [](double alpha) { return alpha >= 0 && alpha <= 1; },
            "expected a number from 0 to 1");
        const std::string state = reader.readString(entry, path, "state", "onScreen");
        // Both spellings are accepted.
        if (state == "minimised" || state == "minimized") {
            window.isMinimized = true;
        } else if (state != "onScreen") {
            reader.fail(FieldReader::join(path, "state"), "expected \"onScreen\" or \"minimised\"");
        }
        window.isDesktopElement = reader.readBoolean(entry, path, "desktopElement", false);
        window.isAccessible = reader.readBoolean(entry, path, "accessible", true);
        window.acceptsInput = reader.readBoolean(entry, path, "acceptsInput", true);
        window.subrole = reader.readString(entry, path, "subrole", "AXStandardWindow");
        // Left empty when missing, and not filled in from `bounds`, so the two stay
        // distinguishable; the same holds for the accessibility title below.
        window.accessibilityFrame = reader.readRect(entry, path, "accessibilityFrame");
        window.accessibilityTitle = reader.readOptionalString(entry, path, "accessibilityTitle");
        if (auto colour = reader.readOptionalString(entry, path, "colour")) {
            window.contentColour = colourNamed(*colour);
            // colourNamed answers nothing for malformed text, and this is where that becomes a
            // failure with its path. A window without the field keeps no colour and no failure.
            if (!window.contentColour) {
                reader.fail(FieldReader::join(path, "colour"), "expected a colour \"#RRGGBB\"");
            }
        }
        // Capture faults are given with the window but kept in the scenario's screenCapture, keyed
        // by identifier. readScreenCapture runs later and sets just the latency and the inventory
        // flag, so these sets survive it.
        if (reader.readBoolean(entry, path, "absentFromCapture", false)) {
            scenario.screenCapture.absentWindows.insert(window.windowIdentifier);
        }
        if (reader.readBoolean(entry, path, "captureFails", false)) {
            scenario.screenCapture.failingCaptures.insert(window.windowIdentifier);
        }
        scenario.windows.push_back(std::move(window));
    }
}

void readInstalledApplications(FieldReader& reader, const Json& root, Scenario& scenario) {
    const Json* installed = reader.readArray(root, "", "installedApplications");
    for (std::size_t position = 0; installed && position < installed->size() && !reader.failed();
         ++position) {
        const std::string path = FieldReader::index("installedApplications", position);
        const Json& entry = (*installed)[position];
        InstalledApplicationBundle bundle;
        // An entry is either the bare path or an object with a "path" and perhaps a "displayName".
        // Whatever is neither text nor an object fails in requiredField.
        if (entry.is_string()) {
            bundle.path = entry.get<std::string>();
        } else if (reader.requiredField(entry, path, "path")) {
            bundle.path = reader.readString(entry, path, "path");
            bundle.displayName = reader.readOptionalString(entry, path, "displayName");
        }
        // The emptiness test must come first, as front() on an empty string is undefined.
        if (!reader.failed() && (bundle.path.empty() || bundle.path.front() != '/')) {
            reader.fail(FieldReader::join(path, "path"), "expected an absolute path");
        }
        scenario.installedApplications.push_back(std::move(bundle));
    }
}

// A bundle of a running application opens that application; any other bundle starts a new process
// named after the bundle.
void installBundle(const InstalledApplicationBundle& bundle, const Scenario& scenario,
                   SimulatedDesktop& desktop) {
    SimulatedApplication application;
    application.bundlePath = bundle.path;
    application.localizedName = bundle.displayName.value_or(lastPathComponentDeletingExtension(bundle.path));
    for (const SimulatedApplication& running : scenario.applications) {
        if (running.bundlePath == bundle.path) {
            // Replaces the name chosen above with the running application's own, along with its
            // other properties. The copy's process identifier is cleared so that the installed
            // bundle does not carry that of the running process. Paths are compared as exact text,
            // and the last match wins.
            application = running;
            application.processIdentifier = 0;
        }
    }
    desktop.installApplication(application);
    // Set after installing, since the entry is looked up by the bundle's path and used without a
    // null check. This keeps the display name even when the application's name came from a running
    // one.
    if (bundle.displayName) {
        desktop.fileSystem().entry(bundle.path)->displayName = *bundle.displayName;
    }
}

} // namespace

namespace {

// "loginItem": {"status": "requiresApproval", "requiresApproval": true, "registerFailure": "…",
// "unregisterFailure": "…"}, every field optional.
void readLoginItem(FieldReader& reader, const Json& root, Scenario& scenario) {
    const Json* loginItem = reader.optionalField(root, "", "loginItem");
    if (!loginItem) {
        return;
    }
    static const std::pair<const char*, LoginItemStatus> statuses[] = {
        {"notRegistered", LoginItemStatus::notRegistered},
        {"enabled", LoginItemStatus::enabled},
        {"requiresApproval", LoginItemStatus::requiresApproval},
        {"notFound", LoginItemStatus::notFound}};
    // The "status" text and the "requiresApproval" flag are separate fields: the first picks the
    // state to begin with, the second is stored beside it.
    const std::string status = reader.readString(*loginItem, "loginItem", "status", "notRegistered");
    const auto known = std::find_if(std::begin(statuses), std::end(statuses),
                                    [&](const auto& entry) { return status == entry.first; });
    if (known == std::end(statuses)) {
        reader.fail("loginItem.status", "expected notRegistered, enabled, requiresApproval or notFound");
        return;
    }
    scenario.loginItem.status = known->second;
    scenario.loginItem.requiresApproval =
        reader.readBoolean(*loginItem, "loginItem", "requiresApproval", false);
    scenario.loginItem.registerFailure =
        reader.readOptionalString(*loginItem, "loginItem", "registerFailure");
    scenario.loginItem.unregisterFailure =
        reader.readOptionalString(*loginItem, "loginItem", "unregisterFailure");
}

} // namespace

Expected<Scenario> parseScenario(std::string_view text, std::string_view fileName) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // which is tested next.
    const Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        return Failure(std::string(fileName) + ": not a JSON document");
    }
    FieldReader reader;
    Scenario scenario;
    if (!root.is_object()) {
        // The readers below still run on such a document, but each lookup in it finds nothing and
        // this first message stands.
        reader.fail("(document)", "expected an object");
    }
    if (!reader.failed()) {
        readScreens(reader, root, scenario);
    }
    scenario.pointerLocation =
        reader.readPoint(root, "", "pointer").value_or(SimulatedDesktop().pointerLocation());
    // An empty block is not the same as none: {} grants accessibility and withholds screen
    // recording, while without the block the Scenario's own initial values remain.
    if (const Json* permissions = reader.optionalField(root, "", "permissions")) {
        scenario.accessibilityGranted =
            reader.readBoolean(*permissions, "permissions", "accessibility", true);
        scenario.screenRecordingGranted =
            reader.readBoolean(*permissions, "permissions", "screenRecording", false);
    }
    readApplications(reader, root, scenario);
    readWindows(reader, root, scenario);
    readInstalledApplications(reader, root, scenario);
    readScreenCapture(reader, root, scenario);
    if (!reader.failed()) {
        readLoginItem(reader, root, scenario);
    }
    if (!reader.failed()) {
        // Needs the finished list of applications. With "frontmost" missing the result is empty,
        // and applyScenario then activates nobody.
        scenario.frontmostProcessIdentifier = resolveApplication(reader, scenario, root, "", "frontmost");
    }
    // The one place where failures leave the parser, for example as "desk.json: windows[0].bounds:
    // is missing".
    if (reader.failed()) {
        return Failure(std::string(fileName) + ": " + reader.error());
    }
    return scenario;
}

Expected<Scenario> loadScenarioFile(const std::string& path) {
    // A desktop of a thousand windows is a few hundred kilobytes; a file beyond this is not a scenario.
    constexpr std::size_t maximumScenarioSize = 16 * 1024 * 1024;
    // The limit comes to 16777216 bytes.
    const Expected<std::string> text = readFileContents(path, maximumScenarioSize);
    if (!text) {
        // The command's own words for every reason, a file too large among them.
        return Failure(path + ": cannot be read");
    }
    return parseScenario(*text, path);
}

// Expects a scenario that parseScenario accepted and does not check it again. Applications are
// added before the windows that name them as owners, and activation comes last, when the frontmost
// application and its windows exist.
void applyScenario(const Scenario& scenario, SimulatedDesktop& desktop) {
    desktop.setScreens(scenario.screens);
    desktop.setPointerLocation(scenario.pointerLocation);
    desktop.setAccessibilityTrusted(scenario.accessibilityGranted);
    desktop.setScreenRecordingGranted(scenario.screenRecordingGranted);
    // Zero means that no application was marked as Wendlo, and the desktop keeps the process
    // identifier it has.
    if (scenario.currentProcessIdentifier != 0) {
        desktop.setCurrentProcessIdentifier(scenario.currentProcessIdentifier);
    }
    for (const SimulatedApplication& application : scenario.applications) {
        desktop.addApplication(application);
    }
    for (const SimulatedWindow& window : scenario.windows) {
        // Each window goes behind those already there, so a scenario lists its windows from front
        // to back.
        desktop.addWindow(window, WindowPlacement::behindAll);
    }
    for (const InstalledApplicationBundle& bundle : scenario.installedApplications) {
        installBundle(bundle, scenario, desktop);
    }
    if (scenario.frontmostProcessIdentifier) {
        desktop.activateApplication(*scenario.frontmostProcessIdentifier);
    }
}

} // namespace wendlo
