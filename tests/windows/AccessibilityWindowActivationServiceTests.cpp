/*
 * Checks in which order the window activation service calls its collaborators, and what it logs
 * when they fail. The collaborators share one journal, so a single list gives the order across
 * Accessibility, workspace, private focus and recency; the first two also pass their calls on to a
 * simulated session. A test builds a SwitchableWindow from a simulated window, changes how the
 * session behaves, activates the window, then compares the journal, the error lines and the state
 * of the desktop.
 */
#include "support/FakeSwitcherServices.h"
#include "support/ForwardingWorkspace.h"
#include "support/SimulatedSession.h"
#include "windows/AccessibilityWindowActivationService.h"

#include <gtest/gtest.h>

namespace wendlo::testing {
namespace {

using Journal = std::vector<std::string>;

// Passes every call on to the simulated Accessibility and writes it into the shared journal.
class JournalingAccessibility final : public Accessibility {
public:
    // The journal is held by reference and must outlive this object.
    JournalingAccessibility(std::shared_ptr<Accessibility> inner, Journal& journal)
        : inner_(std::move(inner)), journal_(journal) {}
    bool isProcessTrusted() const override { return inner_->isProcessTrusted(); }
    AttributeValueResult copyAttributeValue(const AXUIElement& element,
                                            std::string_view attribute) const override {
        // The exact journals expected below hold no "read" lines, so an attribute read added to
        // the service's path would make those comparisons fail.
        journal_.push_back("read " + std::string(attribute));
        return inner_->copyAttributeValue(element, attribute);
    }
    AXError setAttributeValue(const AXUIElement& element, std::string_view attribute,
                              const CFValue& value) override {
        // Dereferences the boolean, so this wrapper takes boolean writes only; writing false to
        // AXMinimized gives "set AXMinimized false".
        journal_.push_back("set " + std::string(attribute) + (*value.booleanValue() ? " true" : " false"));
        return inner_->setAttributeValue(element, attribute, value);
    }
    AXError performAction(const AXUIElement& element, std::string_view action) override {
        journal_.push_back("perform " + std::string(action));
        return inner_->performAction(element, action);
    }
    // Left out of the journal, like the other calls that only identify a process or an element, so
    // such calls do not disturb the expected sequences.
    AXError processIdentifier(const AXUIElement& element,
                              ProcessIdentifier& processIdentifier) const override {
        return inner_->processIdentifier(element, processIdentifier);
    }
    AXUIElement createApplicationElement(ProcessIdentifier processIdentifier) const override {
        return inner_->createApplicationElement(processIdentifier);
    }
    std::optional<ProcessIdentifier> processNamedBy(const AXUIElement& element) const override {
        return inner_->processNamedBy(element);
    }

private:
    std::shared_ptr<Accessibility> inner_;
    Journal& journal_;
};

class JournalingWorkspace final : public ForwardingWorkspace {
public:
    JournalingWorkspace(std::shared_ptr<Workspace> inner, Journal& journal)
        : ForwardingWorkspace(std::move(inner)), journal_(journal) {}
    std::optional<RunningApplication> runningApplication(ProcessIdentifier processIdentifier) const override {
        // Written before the lookup, so the attempt shows even when the process has quit and
        // nothing is found.
        journal_.push_back("look up process " + std::to_string(processIdentifier));
        return ForwardingWorkspace::runningApplication(processIdentifier);
    }
    bool activateApplication(ProcessIdentifier processIdentifier, std::uint32_t options) override {
        // Keeps the options in the line, so a test also pins the value the service passes:
        // "activate process 101 options 0".
        journal_.push_back("activate process " + std::to_string(processIdentifier) + " options " +
                           std::to_string(options));
        return ForwardingWorkspace::activateApplication(processIdentifier, options);
    }

private:
    Journal& journal_;
};

class JournalingPrivateFocus final : public PrivateWindowFocusService {
public:
    explicit JournalingPrivateFocus(Journal& journal) : journal_(journal) {}
    // False by default, which sends the service on to activation through the workspace; a test
    // sets it to true to see that route left out.
    bool succeeds = false;
    bool focusWindow(WindowIdentifier windowIdentifier, ProcessIdentifier processIdentifier) override {
        journal_.push_back("private focus " + std::to_string(windowIdentifier) + " of " +
                           std::to_string(processIdentifier));
        return succeeds;
    }

private:
    Journal& journal_;
};

// Reports which window was recorded as focused and at what point in the sequence; ordering hands
// the windows back unchanged.
class JournalingRecency final : public MostRecentlyUsedWindowOrdering {
public:
    explicit JournalingRecency(Journal& journal) : journal_(journal) {}
    void startTracking() override {}
    void stopTracking() override {}
    std::vector<SwitchableWindow> orderedByRecency(std::vector<SwitchableWindow> windows) override {
        return windows;
    }
    void recordImmediateFocus(const SwitchableWindow& window) override {
        journal_.push_back("record focus " + std::to_string(window.windowIdentifier));
    }

private:
    Journal& journal_;
};

constexpr ProcessIdentifier editor = 102, browser = 101;

class WindowActivation : public ::testing::Test {
protected:
    // Declaration order matters here: the journal and the session are built before the objects
    // that refer to them, and destroyed after them.
    SimulatedSession session;
    Journal journal;
    // Kept by the fixture as well as the service, so that a test can change `succeeds` after the
    // service is built.
    std::shared_ptr<JournalingPrivateFocus> privateFocus = std::make_shared<JournalingPrivateFocus>(journal);
    AccessibilityWindowActivationService service{
        std::make_shared<JournalingRecency>(journal), privateFocus,
        std::make_shared<JournalingAccessibility>(session.accessibility, journal),
        std::make_shared<JournalingWorkspace>(session.workspace, journal)};

    void SetUp() override {
        for (auto [process, name] : {std::pair{browser, "Browser"}, std::pair{editor, "Editor"}}) {
            SimulatedApplication application;
            application.processIdentifier = process;
            application.localizedName = name;
            session.desktop->addApplication(application);
        }
        // Each window is placed behind the ones before it, so the order from the front is 20, 10,
        // 12, and window 12 has to pass both others to come first.
        addWindow(20, editor, "notes.txt");
        addWindow(10, browser, "Inbox");
        addWindow(12, browser, "Recipes").isMinimized = true;
        // With the editor in front at the start, finding the browser there afterwards shows that
        // the activation took effect.
        session.desktop->activateApplication(editor);
    }

    SimulatedWindow& addWindow(WindowIdentifier identifier, ProcessIdentifier process, std::string title) {
        SimulatedWindow window;
        window.windowIdentifier = identifier;
        window.owningProcessIdentifier = process;
        window.title = std::move(title);
        window.bounds = Rect::make(100, 100, 800, 600);
        return session.desktop->addWindow(std::move(window), WindowPlacement::behindAll);
    }

    // The window must still be on the desktop, as the lookup is dereferenced; a test that ends the
    // application calls this beforehand.
    SwitchableWindow switchable(WindowIdentifier identifier, std::string application) const {
        const SimulatedWindow& window = *session.desktop->window(identifier);
        SwitchableWindow made = makeWindow(identifier, window.owningProcessIdentifier, std::move(application),
                                           std::string(window.title), window.isMinimized);
        // The service reaches the window through this element, so it has to be the one the
        // simulated Accessibility gives for that window.
        made.accessibilityElement = AccessibilityWindowElement(session.accessibility->elementFor(window));
        return made;
    }

    std::vector<std::string> errors() const { return session.log->texts(LogCategory::windowActivation); }
};

TEST_F(WindowActivation, BringsAMinimisedWindowOfAnotherApplicationToTheFront) {
    service.activateWindow(switchable(12, "Browser"));

    // The longest route: the window is restored first, the private focus fails, and the process is
    // then looked up and activated. The focus is recorded last.
    EXPECT_EQ(journal, (Journal{"set AXMinimized false", "private focus 12 of 101", "perform AXRaise",
                                "set AXMain true", "look up process 101", "activate process 101 options 0",
                                "record focus 12"}));
    EXPECT_FALSE(session.desktop->window(12)->isMinimized);
    EXPECT_EQ(session.desktop->windowsInOrder().front()->windowIdentifier, 12u);
    EXPECT_EQ(session.desktop->frontmostProcessIdentifier(), browser);
    EXPECT_EQ(session.desktop->focusedWindowIdentifier(), 12u);
    EXPECT_TRUE(errors().empty());
}

TEST_F(WindowActivation, PrivateFocusSkipsPublicActivationEvenWhenTheAccessibilityStepsFail) {
    privateFocus->succeeds = true;
    const SwitchableWindow window = switchable(10, "Browser");
    // The results are overridden for this window's element alone, and keyed by the action or
    // attribute written.
    session.accessibility->overrideWriteResult(window.accessibilityElement.underlyingElement(), "AXRaise",
                                               AXError::cannotComplete);
    session.accessibility->overrideWriteResult(window.accessibilityElement.underlyingElement(), "AXMain",
                                               AXError::failure);
    service.activateWindow(window);

    // Not minimised: "AXMinimized" is never written.
    EXPECT_EQ(journal,
              (Journal{"private focus 10 of 101", "perform AXRaise", "set AXMain true", "record focus 10"}));
    // A failed step is logged and the next one still runs, so both failures appear and the focus
    // is recorded all the same.
    EXPECT_EQ(errors(), (std::vector<std::string>{"Failed to raise window of Browser",
                                                  "Failed to mark window main for Browser"}));
}

TEST_F(WindowActivation, AQuitApplicationIsStillRecordedAsMostRecent) {
    // Built while the window still exists; afterwards its element refers to an application that
    // has quit.
    const SwitchableWindow window = switchable(12, "Browser");
    session.desktop->terminateApplication(browser);
    service.activateWindow(window);

    // There is no "activate process" line, because the lookup found nothing to activate; recording
    // the focus does not depend on it.
    EXPECT_EQ(journal, (Journal{"set AXMinimized false", "private focus 12 of 101", "perform AXRaise",
                                "set AXMain true", "look up process 101", "record focus 12"}));
    // Five attempts fail but four lines appear: the private focus that returned false adds none.
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "Failed to unminimize window of Browser",
                            "Failed to raise window of Browser",
                            "Failed to mark window main for Browser",
                            "No running application found for Browser",
                        }));
    for (const LogRecord& record : session.log->records()) {
        EXPECT_EQ(record.level, LogLevel::error);
    }
}

TEST_F(WindowActivation, AnApplicationThatRefusesActivationIsLogged) {
    session.desktop->application(browser)->canBeActivated = false;
    service.activateWindow(switchable(10, "Browser"));
    // The private focus fails too, yet the refused activation is the one error logged.
    EXPECT_EQ(errors(), std::vector<std::string>{"Failed to activate application Browser"});
    EXPECT_EQ(journal.back(), "record focus 10");
    EXPECT_EQ(session.desktop->frontmostProcessIdentifier(), editor);
}

TEST_F(WindowActivation, AnUnresponsiveApplicationCostsEachCallItsTimeout) {
    // The application stops answering Accessibility but can still be activated through the
    // workspace, which is why the browser ends up in front.
    session.desktop->application(browser)->respondsToAccessibility = false;
    SwitchableWindow window = switchable(12, "Browser");
    window.accessibilityElement.underlyingElement().setMessagingTimeout(0.25);
    const Date before = session.runLoop->now();
    service.activateWindow(window);
    // Window 12 is minimised, so three Accessibility writes time out (AXMinimized, AXRaise,
    // AXMain): 3 × 0.25 = 0.75 seconds on the simulated clock. Window 10 would need only two.
    EXPECT_DOUBLE_EQ(session.runLoop->now().secondsSince(before), 0.75);
    EXPECT_EQ(errors().size(), 3u);
    EXPECT_EQ(session.desktop->frontmostProcessIdentifier(), browser);
}

} // namespace
} // namespace wendlo::testing
