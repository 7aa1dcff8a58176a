// A small X client for the X11 tests: maps the windows described on its command line and then
// serves events until it is killed or its connection ends.
//
//   wendlo-x11-test-client [--no-pid | --pid PID] [--class INSTANCE CLASS] --window [--title T] [--type
//   normal|dialog|utility|toolbar|splash|
//       dock|desktop|notification|tooltip|none] [--transient-for INDEX] [--modal] [--iconic]
//       [--skip-taskbar] [--no-input] [--class INSTANCE CLASS] [--geometry WIDTHxHEIGHT+X+Y] [--placed]
//       [--colour [AA]RRGGBB] [--count N] [--icon SIDE:RRGGBB[,SIDE:RRGGBB...]] --window ...
//
// A --class before the first --window is every window's default. --pid sets _NET_WM_PID to another
// process's id (a client that claims to be someone else).
// INDEX counts the windows of this client from 0. With --count N the window is made N times, titled
// "T 1" to "T N". --placed asks the window manager to keep the geometry's position (a user-specified
// position), even partly off screen. --colour fills the window with that colour (its background on a
// true-colour screen); with eight digits the window has depth 32 and the colour is its premultiplied
// ARGB pixel. --no-input says the window takes no keyboard input (WM_HINTS input false, no
// WM_TAKE_FOCUS), as a clock face does; --modal marks a dialog modal for the window it is transient
// for. --icon gives the window a _NET_WM_ICON of square images of those sides, each filled opaque
// with its colour. Once every window is mapped the client prints "ready" and the ids of its windows,
// in order, on one line of standard output.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

struct WindowRequest {
    std::string title = "Untitled";
    std::string type = "none";
    int transientFor = -1;
    bool iconic = false;
    bool skipTaskbar = false;
    bool modal = false;
    bool noInput = false;
    std::string instance = "wendlo-test-client";
    std::string className = "WendloTestClient";
    int width = 320, height = 200, x = 40, y = 40;
    int count = 1;
    bool placed = false;
    long colour = -1;
    bool depth32 = false;
    std::vector<uint32_t> icon; // the _NET_WM_ICON value
};

// "16:ff0000,64:00ff00": width, height and the opaque ARGB pixels of each image.
bool parseIcon(const std::string& description, std::vector<uint32_t>& icon) {
    std::size_t start = 0;
    while (start < description.size()) {
        std::size_t end = description.find(',', start);
        if (end == std::string::npos) {
            end = description.size();
        }
        unsigned side = 0, colour = 0;
        if (std::sscanf(description.substr(start, end - start).c_str(), "%u:%x", &side, &colour) != 2 ||
            side == 0 || side > 512) {
            return false;
        }
        icon.push_back(side);
        icon.push_back(side);
        icon.insert(icon.end(), std::size_t(side) * side, 0xff000000u | colour);
        start = end + 1;
    }
    return !icon.empty();
}

// The screen's 32-bit true-colour visual (the ARGB visual a compositing-capable server offers).
xcb_visualid_t argbVisual(xcb_screen_t* screen) {
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0; xcb_depth_next(&depths)) {
        if (depths.data->depth != 32) {
            continue;
        }
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) {
                return visuals.data->visual_id;
            }
        }
    }
    return 0;
}

xcb_atom_t atom(xcb_connection_t* connection, const std::string& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()),
        nullptr);
    const xcb_atom_t value = reply ? reply->atom : 0;
    std::free(reply);
    return value;
}

void setProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                 uint8_t format, uint32_t length, const void* data) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, format, length, data);
}

int fail(const char* message) {
    std::fprintf(stderr, "wendlo-x11-test-client: %s\n", message);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    bool setPid = true;
    uint32_t claimedPid = 0;
    WindowRequest defaults;
    std::vector<WindowRequest> requests;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        const bool hasValue = index + 1 < argc;
        if (argument == "--no-pid") {
            setPid = false;
        } else if (requests.empty() && argument == "--pid" && hasValue) {
            claimedPid = static_cast<uint32_t>(std::strtoul(argv[++index], nullptr, 10));
        } else if (argument == "--window") {
            requests.push_back(defaults);
        } else if (requests.empty() && argument == "--class" && index + 2 < argc) {
            defaults.instance = argv[++index];
            defaults.className = argv[++index];
        } else if (requests.empty()) {
            return fail("options before the first --window");
        } else if (argument == "--title" && hasValue) {
            requests.back().title = argv[++index];
        } else if (argument == "--type" && hasValue) {
            requests.back().type = argv[++index];
        } else if (argument == "--transient-for" && hasValue) {
            requests.back().transientFor = std::atoi(argv[++index]);
        } else if (argument == "--iconic") {
            requests.back().iconic = true;
        } else if (argument == "--skip-taskbar") {
            requests.back().skipTaskbar = true;
        } else if (argument == "--modal") {
            requests.back().modal = true;
        } else if (argument == "--no-input") {
            requests.back().noInput = true;
        } else if (argument == "--class" && index + 2 < argc) {
            requests.back().instance = argv[++index];
            requests.back().className = argv[++index];
        } else if (argument == "--placed") {
            requests.back().placed = true;
        } else if (argument == "--colour" && hasValue) {
            const std::string digits = argv[++index];
            requests.back().colour = std::strtol(digits.c_str(), nullptr, 16);
            requests.back().depth32 = digits.size() == 8;
        } else if (argument == "--icon" && hasValue) {
            if (!parseIcon(argv[++index], requests.back().icon)) {
                return fail("bad --icon");
            }
        } else if (argument == "--count" && hasValue) {
            requests.back().count = std::atoi(argv[++index]);
        } else if (argument == "--geometry" && hasValue) {
            WindowRequest& request = requests.back();
            if (std::sscanf(argv[++index], "%dx%d+%d+%d", &request.width, &request.height, &request.x,
                            &request.y) != 4) {
                return fail("bad --geometry");
            }
        } else {
            return fail(("unknown argument " + argument).c_str());
        }
    }

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        return fail("cannot connect to the display");
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    const xcb_atom_t netWmName = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t netWmPid = atom(connection, "_NET_WM_PID");
    const xcb_atom_t windowType = atom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t netWmState = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t modal = atom(connection, "_NET_WM_STATE_MODAL");
    const uint32_t pid = claimedPid != 0 ? claimedPid : static_cast<uint32_t>(getpid());
    char host[256] = {};
    gethostname(host, sizeof host - 1);

    std::vector<xcb_window_t> windows;
    for (const WindowRequest& request : requests) {
        for (int copy = 1; copy <= request.count; ++copy) {
            const xcb_window_t window = xcb_generate_id(connection);
            const uint32_t background = request.colour >= 0 ? uint32_t(request.colour) : screen->white_pixel;
            if (request.depth32) {
                const xcb_visualid_t visual = argbVisual(screen);
                if (visual == 0) {
                    return fail("no 32-bit visual");
                }
                const xcb_colormap_t colormap = xcb_generate_id(connection);
                xcb_create_colormap(connection, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, visual);
                const uint32_t values[] = {background, 0, XCB_EVENT_MASK_PROPERTY_CHANGE, colormap};
                xcb_create_window(
                    connection, 32, window, screen->root, static_cast<int16_t>(request.x),
                    static_cast<int16_t>(request.y), static_cast<uint16_t>(request.width),
                    static_cast<uint16_t>(request.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values);
            } else {
                const uint32_t values[] = {background, XCB_EVENT_MASK_PROPERTY_CHANGE};
                xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root,
                                  static_cast<int16_t>(request.x), static_cast<int16_t>(request.y),
                                  static_cast<uint16_t>(request.width), static_cast<uint16_t>(request.height),
                                  0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                                  XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
            }
            const std::string title =
                request.count > 1 ? request.title + " " + std::to_string(copy) : request.title;
            setProperty(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(title.size()),
                        title.data());
            setProperty(connection, window, netWmName, utf8, 8, uint32_t(title.size()), title.data());
            const std::string wmClass = request.instance + '\0' + request.className + '\0';
            setProperty(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, uint32_t(wmClass.size()),
                        wmClass.data());
            setProperty(connection, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                        uint32_t(std::strlen(host)), host);
            if (setPid) {
                setProperty(connection, window, netWmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
            }
            if (request.type != "none") {
                std::string name = "_NET_WM_WINDOW_TYPE_" + request.type;
                for (char& character : name) {
                    character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
                }
                const xcb_atom_t type = atom(connection, name);
                setProperty(connection, window, windowType, XCB_ATOM_ATOM, 32, 1, &type);
            }
            if (request.transientFor >= 0 && std::size_t(request.transientFor) < windows.size()) {
                const xcb_window_t owner = windows[std::size_t(request.transientFor)];
                setProperty(connection, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner);
            }
            if (!request.icon.empty()) {
                setProperty(connection, window, atom(connection, "_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32,
                            uint32_t(request.icon.size()), request.icon.data());
            }
            std::vector<xcb_atom_t> states;
            if (request.skipTaskbar) {
                states.push_back(skipTaskbar);
            }
            if (request.modal) {
                states.push_back(modal);
            }
            if (!states.empty()) {
                setProperty(connection, window, netWmState, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                            states.data());
            }
            // WM_HINTS: flags (InputHint | StateHint), input, initial_state, then unused fields.
            uint32_t hints[9] = {1u | 2u, request.noInput ? 0u : 1u, request.iconic ? 3u : 1u, 0, 0, 0, 0, 0,
                                 0};
            setProperty(connection, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
            if (request.placed) {
                // WM_NORMAL_HINTS: flags (USPosition | USSize), x, y, width, height, then unused fields.
                uint32_t sizeHints[18] = {1u | 2u, uint32_t(request.x), uint32_t(request.y),
                                          uint32_t(request.width), uint32_t(request.height)};
                setProperty(connection, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                            sizeHints);
            }
            xcb_map_window(connection, window);
            windows.push_back(window);
        }
    }
    // One round trip, so that every request above has reached the server.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    std::printf("ready");
    for (const xcb_window_t window : windows) {
        std::printf(" %u", window);
    }
    std::printf("\n");
    std::fflush(stdout);
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        std::free(event);
    }
    xcb_disconnect(connection);
    return 0;
}
