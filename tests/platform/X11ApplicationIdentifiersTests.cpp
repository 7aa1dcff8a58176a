/*
 * Checks how X11ApplicationIdentifiers sorts windows into applications. The rows go through one
 * shared instance, and two maps, one in each direction, verify that equal applications get equal
 * identifiers and different ones never share. A second test adopts a connection only after one of
 * its windows has been identified.
 */
#include "platform/x11/X11ApplicationIdentifiers.h"
#include "platform/x11/X11ClientModel.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace wendlo::testing {
namespace {

constexpr ProcessIdentifier ownProcess = 4242;
// The server's setup gives each connection the ids under one base (the high bits).
constexpr std::uint32_t resourceIdMask = 0x001FFFFF;
// A window belongs to the connection whose base is left once the mask bits are cleared: ownBase +
// 5 is 0x00200005 and gives 0x00200000, while 0x00e00001 and 0x00e00002 both give 0x00e00000.
constexpr std::uint32_t ownBase = 0x00200000;

// The rows fix what decides first: the program's own connection, then the class, the instance
// name, the process and finally the connection. Process 200 appears as both XTerm and Mail, so a
// shared process does not merge two classes.
struct Row {
    const char* window;
    xcb_window_t id;
    const char* instanceName;
    const char* className;
    ProcessIdentifier process;
    // Rows with the same application are one application; "own" is the program's own.
    const char* application;
};

// In order: identifiers are given as windows are first read.
const Row rows[] = {
    {"an xterm", 0x00400001, "xterm", "XTerm", 100, "XTerm"},
    {"an xterm of another process", 0x00600001, "xterm", "XTerm", 200, "XTerm"},
    {"a window of a program that shares that process", 0x00600002, "mail", "Mail", 200, "Mail"},
    {"a window with an instance only", 0x00800001, "scratch", "", 300, "scratch"},
    {"a window without WM_CLASS", 0x00a00001, "", "", 400, "process 400"},
    {"another window of that process on another connection", 0x00c00001, "", "", 400, "process 400"},
    {"a remote window without WM_CLASS or process", 0x00e00001, "", "", 0, "connection e"},
    {"another window of that connection", 0x00e00002, "", "", 0, "connection e"},
    {"a window of another such connection", 0x01000001, "", "", 0, "connection 10"},
    {"a window of the program's own connection", ownBase + 5, "wendlo", "Wendlo", ownProcess, "own"},
    {"a window of the program's own connection claiming to be an xterm", ownBase + 6, "xterm", "XTerm", 100,
     "own"},
    {"a window of another connection claiming the program's class and process", 0x01200001, "wendlo",
     "Wendlo", ownProcess, "Wendlo"},
};

TEST(X11ApplicationIdentifiers, OneIdentifierPerClassProcessOrConnectionAndTheProgramsOwn) {
    X11ApplicationIdentifiers identifiers(ownProcess, resourceIdMask);
    identifiers.addOwnResourceBase(ownBase);
    std::map<std::string, ProcessIdentifier> byApplication;
    // The reverse of the map above: that one catches an application given two identifiers, this
    // one an identifier given to two applications.
    std::map<ProcessIdentifier, std::string> applicationById;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.window);
        X11Client client;
        client.window = row.id;
        client.instanceName = row.instanceName;
        client.className = row.className;
        client.clientProcess = row.process;
        const ProcessIdentifier identifier = identifiers.applicationOf(client);
        EXPECT_EQ(identifiers.applicationOf(client), identifier)
            << "the same for as long as the program runs";
        if (std::string(row.application) == "own") {
            EXPECT_EQ(identifier, ownProcess);
            EXPECT_TRUE(identifiers.isOwnWindow(row.id));
            // Own windows stay out of the maps and the range check, because 4242 lies below
            // 0x40000000.
            continue;
        }
        EXPECT_FALSE(identifiers.isOwnWindow(row.id));
        EXPECT_GE(identifier, 0x40000000) << "above every process id, so never taken for one";
        // try_emplace keeps the first identifier, so later rows of the same application are
        // compared with it.
        const auto [known, added] = byApplication.try_emplace(row.application, identifier);
        EXPECT_EQ(known->second, identifier) << "one application, one identifier";
        if (added) {
            const auto [other, fresh] = applicationById.try_emplace(identifier, row.application);
            EXPECT_TRUE(fresh) << "shared with " << other->second;
        }
    }
}

// A connection adopted after it made a window: that window keeps the application it was given.
TEST(X11ApplicationIdentifiers, AConnectionAdoptedLaterMakesOnlyItsLaterReadsOwn) {
    X11ApplicationIdentifiers identifiers(ownProcess, resourceIdMask);
    X11Client toolkitWindow;
    toolkitWindow.window = 0x00400001;
    toolkitWindow.className = "Wendlo";
    // Has to be asked before the base is added, or there would be no earlier answer to differ
    // from.
    const ProcessIdentifier before = identifiers.applicationOf(toolkitWindow);
    identifiers.addOwnResourceBase(0x00400000);
    EXPECT_NE(before, ownProcess);
    EXPECT_TRUE(identifiers.isOwnWindow(toolkitWindow.window));
    // The adopted base wins over the identifier already given for the same class.
    EXPECT_EQ(identifiers.applicationOf(toolkitWindow), ownProcess);
}

} // namespace
} // namespace wendlo::testing
