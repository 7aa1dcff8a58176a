/*
 * Changes properties of real client windows through the desktop's connection and waits until the
 * session's model of those windows shows the meaning expected. The fixture's helpers write raw
 * properties of each format and flush them; the tests then run until a condition on the model
 * holds, since the change travels through the X server and arrives some time later. The first test
 * goes through a table of properties on one window, the second follows repeated title changes.
 */
#include "X11EngineTest.h"

#include <cmath>
#include <functional>

namespace wendlo::testing {
namespace {

// Another client changes a window's properties as programs do; the model takes each change as it
// means, read by the session's own connection.
class X11ClientWatchTest : public X11EngineTest {
protected:
    // The length counts items of the given format, not bytes: the nine 32-bit words of WM_HINTS
    // are passed as 9, not 36. Replace mode drops the former value, so a row need not clear it
    // first.
    void set(xcb_window_t window, const std::string& property, xcb_atom_t type, std::uint8_t format,
             const void* data, std::uint32_t length) {
        xcb_change_property(desktop->connection(), XCB_PROP_MODE_REPLACE, window, desktop->atom(property),
                            type, format, length, data);
        // XCB only queues the request; without the flush it could stay in the buffer while the
        // test waits for its effect.
        xcb_flush(desktop->connection());
    }
    void setText(xcb_window_t window, const std::string& property, const std::string& type,
                 const std::string& text) {
        set(window, property, desktop->atom(type), 8, text.data(), std::uint32_t(text.size()));
    }
    // Keeps the order of the names, which matters where a property lists its values by preference,
    // as the window type does.
    void setAtoms(xcb_window_t window, const std::string& property, const std::vector<std::string>& names) {
        std::vector<xcb_atom_t> atoms;
        for (const std::string& name : names) {
            atoms.push_back(desktop->atom(name));
        }
        set(window, property, XCB_ATOM_ATOM, 32, atoms.data(), std::uint32_t(atoms.size()));
    }
    void remove(xcb_window_t window, const std::string& property) {
        xcb_delete_property(desktop->connection(), window, desktop->atom(property));
        xcb_flush(desktop->connection());
    }
};

// The second window serves only as the target of WM_TRANSIENT_FOR; the changes are made to the
// first.
TEST_F(X11ClientWatchTest, EachPropertyChangeOfAClientIsReadAsItMeans) {
    const pid_t client = desktop->startClient(
        {"--class", "watched", "Watched", "--window", "--title", "first", "--window", "--title", "second"});
    ASSERT_TRUE(desktop->waitUntilManaged(client));
    const xcb_window_t window = desktop->windowsOf(client)[0];
    const xcb_window_t other = desktop->windowsOf(client)[1];
    ASSERT_TRUE(waitForModel({window, other}));
    // Returns a copy of the client as it is at the time of the call, so each poll sees fresh
    // values. The dereference relies on the window being in the model, which the wait above makes
    // sure of.
    const auto held = [&] { return *platform->session->client(window); };

    // The condition is polled, so it should be false before the change is made; one that already
    // held would pass before the change had been read.
    struct Row {
        const char* change;
        std::function<void()> make;
        std::function<bool(const X11Client&)> holds;
    };
    // The rows share one window and build on each other: "legacy" shows as the title only because
    // an earlier row set WM_NAME and a later one removes _NET_WM_NAME. In the opacity row,
    // 0x7FFFFFFF over 0xFFFFFFFF is about 0.4999999999, hence the comparison within 1e-6.
    const std::vector<Row> rows = {
        {"_NET_WM_NAME is the title", [&] { setText(window, "_NET_WM_NAME", "UTF8_STRING", "Café"); },
         [](const X11Client& c) { return c.title == "Café"; }},
        // The class set after it tells when the name has been taken.
        {"WM_NAME does not override _NET_WM_NAME",
         [&] {
             setText(window, "WM_NAME", "STRING", "legacy");
             desktop->setClass(window, "named", "Named");
         },
         [](const X11Client& c) { return c.className == "Named" && c.title == "Café"; }},
        {"without _NET_WM_NAME, WM_NAME is the title", [&] { remove(window, "_NET_WM_NAME"); },
         [](const X11Client& c) { return c.title == "legacy"; }},
        {"WM_CLASS gives the instance and the class", [&] { desktop->setClass(window, "inst", "Klass"); },
         [](const X11Client& c) { return c.instanceName == "inst" && c.className == "Klass"; }},
        {"the first window type this program knows wins",
         [&] {
             // The unknown first entry is passed over and dialog is taken before normal, so
             // neither the first nor the last entry wins by its place alone.
             setAtoms(window, "_NET_WM_WINDOW_TYPE",
                      {"_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_NET_WM_WINDOW_TYPE_DIALOG",
                       "_NET_WM_WINDOW_TYPE_NORMAL"});
         },
         [](const X11Client& c) { return c.properties.type == X11WindowType::dialog && c.hasExplicitType; }},
        {"a type this program does not know is a normal window of no explicit type",
         [&] { setAtoms(window, "_NET_WM_WINDOW_TYPE", {"_KDE_NET_WM_WINDOW_TYPE_OVERRIDE"}); },
         [](const X11Client& c) { return c.properties.type == X11WindowType::normal && !c.hasExplicitType; }},
        {"WM_HINTS with the input flag and no input",
         [&] {
             // The first word holds the flags, where bit 1 says that the second word, input, is
             // meaningful; here that word is 0, so the hint is false.
             const std::uint32_t hints[9] = {1u, 0u, 0, 0, 0, 0, 0, 0, 0};
             set(window, "WM_HINTS", XCB_ATOM_WM_HINTS, 32, hints, 9);
         },
         [](const X11Client& c) { return c.properties.inputHint == false; }},
        {"WM_HINTS without the input flag say nothing of input",
         [&] {
             // The input word is still 0 but its flag is clear, so the hint must go from false to
             // no value.
             const std::uint32_t hints[9] = {4u, 0u, 0, 0, 0, 0, 0, 0, 0};
             set(window, "WM_HINTS", XCB_ATOM_WM_HINTS, 32, hints, 9);
         },
         [](const X11Client& c) { return c.properties.inputHint == std::nullopt; }},
        {"WM_TAKE_FOCUS among WM_PROTOCOLS",
         [&] {
             // WM_TAKE_FOCUS comes second, so a reader that looked only at the first atom would
             // miss it.
             setAtoms(window, "WM_PROTOCOLS", {"WM_DELETE_WINDOW", "WM_TAKE_FOCUS"});
         },
         [](const X11Client& c) { return c.properties.takesFocusItself; }},
        {"WM_PROTOCOLS without it", [&] { setAtoms(window, "WM_PROTOCOLS", {"WM_DELETE_WINDOW"}); },
         [](const X11Client& c) { return !c.properties.takesFocusItself; }},
        {"_NET_WM_WINDOW_OPACITY as a fraction of its largest value",
         [&] { desktop->setCardinal(window, "_NET_WM_WINDOW_OPACITY", 0x7FFFFFFF); },
         [](const X11Client& c) { return std::abs(c.opacity - 0.5) < 1e-6; }},
        {"no _NET_WM_WINDOW_OPACITY is opaque", [&] { remove(window, "_NET_WM_WINDOW_OPACITY"); },
         [](const X11Client& c) { return c.opacity == 1.0; }},
        {"WM_TRANSIENT_FOR", [&] { set(window, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW, 32, &other, 1); },
         [&](const X11Client& c) { return c.properties.transientFor == other; }},
        {"no WM_TRANSIENT_FOR", [&] { remove(window, "WM_TRANSIENT_FOR"); },
         [](const X11Client& c) { return c.properties.transientFor == 0; }},
    };
    // A failed row does not stop the loop, so rows that build on it may fail as well; the first
    // failure is the one to look at.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.change);
        row.make();
        EXPECT_TRUE(runUntil([&] { return row.holds(held()); })) << "title \"" << held().title << "\"";
    }
}

// Only the first window is awaited and retitled; the other one just shares its client.
TEST_F(X11ClientWatchTest, AnotherClientsTitleChangeReachesTheModel) {
    const pid_t client = desktop->startClient({"--window", "--title", "old", "--window", "--title", "other"});
    ASSERT_TRUE(desktop->waitUntilManaged(client));
    const xcb_window_t window = desktop->windowsOf(client)[0];
    ASSERT_TRUE(waitForModel({window}));
    // Two changes in turn show that the window is still watched after its first change has been
    // read.
    for (const std::string title : {"new", "newer"}) {
        desktop->setTitle(window, title);
        EXPECT_TRUE(runUntil([&] { return platform->session->client(window)->title == title; }))
            << platform->session->client(window)->title;
    }
}

} // namespace
} // namespace wendlo::testing
