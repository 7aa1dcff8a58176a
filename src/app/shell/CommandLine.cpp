/*
 * Turns the program's arguments into a CommandLine value, or into a Failure whose text can be
 * shown to the person, and composes the usage text. The parser reads the words once from left to
 * right, and an option that takes a value consumes the following word itself. Parsing, error text
 * and help all draw on the same table of gestures, so a gesture added there appears in each of
 * them. Nothing here carries out a command: the caller acts on the returned value.
 */
#include "app/shell/CommandLine.h"

namespace wendlo {

namespace {

std::string gestureNameList() {
    std::string names;
    for (const DesktopGesture gesture : allDesktopGestures()) {
        // The separator goes before each name except the first, when `names` is still empty, so
        // the list has no comma at either end.
        names += (names.empty() ? "" : ", ") + std::string(desktopGestureName(gesture));
    }
    return names;
}

} // namespace

Expected<CommandLine> parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    // The word counts as a command only in first place. What follows it is handed on unparsed:
    // `simulate --verbose` leaves `verbose` false and puts "--verbose" into simulateArguments.
    if (!arguments.empty() && arguments.front() == "simulate") {
        line.command = CommandLine::Command::simulate;
        line.simulateArguments.assign(arguments.begin() + 1, arguments.end());
        return line;
    }
    // When several options choose a command, the last one wins: `--help --version` ends as
    // version. The first word that is not understood ends the parse, and the words after it go
    // unread.
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument == "--help" || argument == "-h") {
            line.command = CommandLine::Command::help;
        } else if (argument == "--version") {
            line.command = CommandLine::Command::version;
        } else if (argument == "--verbose") {
            line.verbose = true;
        } else if (argument == "--playground") {
            line.command = CommandLine::Command::playground;
            // The scenario is optional, so the next word is taken only if it does not start with
            // "--". With `--playground --verbose` the scenario stays empty and the loop reads
            // --verbose as an option of its own.
            if (index + 1 < arguments.size() && arguments[index + 1].rfind("--", 0) != 0) {
                line.scenario = arguments[++index];
            }
        } else if (argument == "--gesture") {
            line.command = CommandLine::Command::gesture;
            // The next word is taken whatever it looks like, so `--gesture --verbose` fails with
            // "unknown gesture: --verbose". At the end of the arguments the name is empty, which
            // matches no gesture and selects the other message below.
            const std::string name = index + 1 < arguments.size() ? arguments[++index] : std::string();
            line.gesture = desktopGestureNamed(name);
            if (!line.gesture) {
                return Failure((name.empty() ? std::string("--gesture needs a gesture name")
                                             : "unknown gesture: " + name) +
                               " (" + gestureNameList() + ")");
            }
        } else if (argument == "--print-sway-bindings") {
            line.command = CommandLine::Command::printSwayBindings;
        } else {
            return Failure("unknown argument: " + argument);
        }
    }
    return line;
}

std::string commandLineHelp() {
    return std::string(
        "Usage: wendlo [--verbose]\n"
        "       wendlo --playground [SCENARIO] [--verbose]\n"
        "       wendlo simulate [--scenario FILE] [--script FILE | --actions \"A; B; ...\"] "
        "[--screenshots DIR]\n"
        "       wendlo --gesture GESTURE\n"
        "       wendlo --print-sway-bindings\n"
        "       wendlo --help | --version\n"
        "\n"
        "Wendlo is a keyboard-driven window switcher. Hold Alt and tap Tab to switch windows,\n"
        "Alt+` for the windows of the frontmost application, Alt+Space for the launcher.\n"
        "\n"
        "  (no command)   run on this desktop (X11, or a Wayland compositor such as sway), with an\n"
        "                 icon in the system tray; a second start hands over to the running one,\n"
        "                 which opens its settings\n"
        "  --gesture      hand GESTURE to the running Wendlo and return at once (a Wayland compositor\n"
        "                 binds Alt+Tab and the others to it); GESTURE is one of\n"
        "                 " +
        gestureNameList() +
        "\n"
        "  --print-sway-bindings\n"
        "                 print the lines of sway's configuration that bind the keys to --gesture\n"
        "  --playground   run the whole application on a simulated desktop (the default one, or\n"
        "                 SCENARIO), in a window that takes the keys typed into it\n"
        "  simulate       apply a script of actions to a simulated desktop and print what happens\n"
        "  --verbose      log debug lines too (to the systemd journal when there is one, else to\n"
        "                 standard error)\n"
        "  --help         print this text\n"
        "  --version      print the version\n");
}

} // namespace wendlo
