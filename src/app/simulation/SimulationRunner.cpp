/*
 * Drives the application delegate on a simulated platform, one script action at a time, and
 * reports what each action led to. An action is applied to the simulated keyboard, desktop,
 * workspace or preferences; the virtual run loop is then run until the engine has settled, and the
 * transcript, the frontmost window and the beep count are compared with their state before.
 * Overlay changes are gathered separately and handed out when asked for. A runner is launched
 * first, then performs its actions and is terminated, and its destructor takes the engine down in
 * a fixed order.
 */
#include "app/simulation/SimulationRunner.h"

#include "overlay/views/QtOverlayPanelFactory.h"
#include "overlay/views/SwitcherOverlayView.h"
#include "platform/PathComponents.h"
#include "platform/qt/OffscreenApplication.h"
#include "platform/simulated/KeyboardLayout.h"
#include "settings/PreferencesCoding.h"

#include <nlohmann/json.hpp>

namespace wendlo {

namespace {

// Every character the simulated keyboard can produce, with the key and modifiers that produce it.
struct TypedKey {
    std::int64_t keyCode;
    EventFlags flags;
};

// Searches the layout backwards, from character to key. The layers are tried from no modifier to
// both, so a character that needs none is never typed with one, and within a layer the lowest key
// code wins. Answers nothing when no single key press gives the character.
std::optional<TypedKey> keyForCharacter(const std::u16string& character) {
    static const EventFlags layers[] = {0, EventFlag::shift, EventFlag::alternate,
                                        EventFlag::alternate | EventFlag::shift};
    for (EventFlags flags : layers) {
        for (std::int64_t keyCode = 0; keyCode < 128; ++keyCode) {
            // A dead key is skipped only in the layers where it is dead; with other modifiers the
            // same key may still be found.
            if (!KeyboardLayout::modifierFlag(keyCode) && !KeyboardLayout::isDeadKey(keyCode, flags) &&
                KeyboardLayout::text(keyCode, flags) == character) {
                return TypedKey{keyCode, flags};
            }
        }
    }
    return std::nullopt;
}

} // namespace

SimulationRunner::SimulationRunner(const Scenario& scenario, SimulationOverlay overlay)
    : platform_(scenario), installedApplications_(scenario.installedApplications) {
    // Installed before the delegate is made; the destructor replaces it with an empty one as its
    // last step.
    installTaskRunLoop(platform_.runLoop);
    ensureOffscreenApplication();
    // The callback holds a plain pointer to this runner, as do the others below, so the runner
    // must stay at one address.
    windowSubscription_ =
        platform_.services.applicationWindows->observe([this](const ApplicationWindowEvent& event) {
            const bool opened = event.kind == ApplicationWindowEvent::Kind::didOpen;
            transcript_->append((opened ? "window: " : "closed: ") + event.window.title);
        });
    // The factory has to be replaced here, before the delegate is made from the services further
    // down.
    if (overlay == SimulationOverlay::renderedPanel) {
        // The panel may show only on the simulated screens, not on whatever display Qt has.
        const auto screens = platform_.services.screens;
        platform_.services.overlayPanelFactory = qtOverlayPanelFactory(platform_.workspace, [screens] {
            // A desktop without screens still gets its overlay drawn, from the origin.
            Rect united = Rect::make(0, 0, 4096, 4096);
            // The first screen replaces the fallback instead of being joined to it; otherwise the
            // area would never be smaller than 4096 by 4096.
            bool first = true;
            for (const ScreenDescription& screen : screens->screens()) {
                if (first) {
                    united = screen.frame;
                    first = false;
                    continue;
                }
                // Width and height are measured from the new corner, because a screen may lie left
                // of or above the first. With a first screen at 0,0 of 1440 by 900 and a second at
                // -1920,0 of 1920 by 1080, left is -1920 and the right edge 1440, giving 3360 by
                // 1080.
                const double left = std::min(united.minX(), screen.frame.minX());
                const double top = std::min(united.minY(), screen.frame.minY());
                united = Rect::make(left, top, std::max(united.maxX(), screen.frame.maxX()) - left,
                                    std::max(united.maxY(), screen.frame.maxY()) - top);
            }
            return united;
        });
    }
    delegate_ = WendloApplicationDelegate::make(platform_.services);
    delegate_->overlayCoordinator()->addObserver(overlay_);
    // Held weakly, so that the overlay observer does not keep the store alive; once the store is
    // gone, thumbnails count as disabled.
    std::weak_ptr<PreferencesStore> preferences = delegate_->preferencesStore();
    overlay_->setThumbnailCaptureService(delegate_->thumbnailCaptureService(), [preferences] {
        auto store = preferences.lock();
        return store && store->preferences().thumbnailsEnabled;
    });
    // As the system does: the delegate hears of each activation of the program.
    didBecomeActiveObserver_ = platform_.defaultCenter->addObserver(
        ApplicationNotification::didBecomeActive,
        [this](const Notification&) { delegate_->applicationDidBecomeActive(); });
    // Only marks that something changed. The mark stays until takeOverlayChanged() reads it,
    // however many properties change in between.
    overlaySubscription_ = delegate_->overlayCoordinator()->viewModel().observe(
        [this](SwitcherOverlayViewModel::Property) { overlayChanged_ = true; });
}

// Tells whether the overlay changed since the previous call. Showing, hiding, moving and resizing
// are found by comparing with the values remembered then, alongside the mark left by the view
// model. Each call starts a new period, so a second call straight after the first answers false.
bool SimulationRunner::takeOverlayChanged() {
    const SwitcherOverlayCoordinator& coordinator = *delegate_->overlayCoordinator();
    const bool presented = coordinator.isPresented();
    const Rect frame = coordinator.panel().frame();
    const bool changed = overlayChanged_ || presented != lastOverlayPresented_ || frame != lastOverlayFrame_;
    overlayChanged_ = false;
    lastOverlayPresented_ = presented;
    lastOverlayFrame_ = frame;
    return changed;
}

// Gives a null image while the overlay is hidden, or when its panel has no view to draw; callers
// must check for it.
QImage SimulationRunner::renderOverlay() const {
    const SwitcherOverlayCoordinator& coordinator = *delegate_->overlayCoordinator();
    SwitcherOverlayView* view =
        coordinator.isPresented() ? switcherOverlayViewOf(coordinator.panel()) : nullptr;
    return view ? view->renderImage() : QImage();
}

// The order matters. The observer goes first because its callback uses the delegate; the loop then
// drains while the delegate still exists for any work that needs it; only after that is the
// delegate destroyed, and the task run loop last.
SimulationRunner::~SimulationRunner() {
    platform_.defaultCenter->removeObserver(*didBecomeActiveObserver_);
    platform_.runLoop->runUntilIdle(); // destroys the windows closed last
    delegate_.reset();
    installTaskRunLoop({});
}

// Static, so a script can be parsed before there is a runner. An unknown name gives nothing.
std::optional<std::uint16_t> SimulationRunner::keyCodeNamed(std::string_view name) {
    const auto keyCode = KeyboardLayout::keyCode(name);
    return keyCode ? std::optional(static_cast<std::uint16_t>(*keyCode)) : std::nullopt;
}

// Gives "Name — Title", the name alone when the application has no focused window, or an empty
// text when nothing is frontmost. As the title is part of the text, moving between two windows of
// one application counts as a change unless their titles are equal.
std::string SimulationRunner::frontmostDescription() const {
    const auto frontmost = platform_.desktop->frontmostProcessIdentifier();
    const SimulatedApplication* application =
        frontmost ? platform_.desktop->application(*frontmost) : nullptr;
    if (!application) {
        return {};
    }
    const std::string name = application->localizedName.value_or("?");
    const auto focused = platform_.desktop->focusedWindowOf(*frontmost);
    return focused ? name + " — " + std::string(platform_.desktop->window(*focused)->title) : name;
}

// Lets the engine settle and gathers what happened. The caller must take both starting values
// before it acts, since they are the only record of the earlier state. Transcript lines come
// first, then a new frontmost window, then the beeps.
std::vector<std::string> SimulationRunner::collect(const std::string& frontmostBefore, int beepsBefore) {
    platform_.runLoop->runUntilIdle();
    // Previews arrive within milliseconds, before a person's next keystroke: let them.
    for (int step = 0; step < previewSettlingSteps && overlay_->hasPendingThumbnailRequests(); ++step) {
        platform_.runLoop->advance(previewSettlingStep);
    }
    std::vector<std::string> lines = transcript_->takeLines();
    const std::string frontmost = frontmostDescription();
    if (frontmost != frontmostBefore) {
        lines.push_back("frontmost: " + (frontmost.empty() ? std::string("(none)") : frontmost));
    }
    // One line for each new beep: a count going from 2 to 4 adds two lines.
    for (int beep = beepsBefore; beep < platform_.desktop->beepCount(); ++beep) {
        lines.push_back("beep");
    }
    return lines;
}

std::vector<std::string> SimulationRunner::launch() {
    const std::string frontmostBefore = frontmostDescription();
    delegate_->applicationDidFinishLaunching();
    return collect(frontmostBefore, platform_.desktop->beepCount());
}

std::vector<std::string> SimulationRunner::terminate() {
    const std::string frontmostBefore = frontmostDescription();
    // The delegate itself lives on until the destructor, so the lines can still be collected here.
    delegate_->applicationWillTerminate();
    return collect(frontmostBefore, platform_.desktop->beepCount());
}

SimulationRunner::PerformedAction SimulationRunner::perform(const ScriptAction& action) {
    const std::string frontmostBefore = frontmostDescription();
    const int beepsBefore = platform_.desktop->beepCount();
    // A failure is not returned at once: the lines are collected either way, because an action may
    // have had effects before it failed.
    Expected<void> outcome = apply(action);
    return {collect(frontmostBefore, beepsBefore), std::move(outcome)};
}

// The first match wins when two running applications share a name. An application without a name
// matches nothing.
const SimulatedApplication* SimulationRunner::applicationNamed(const std::string& name) const {
    for (const SimulatedApplication& application : platform_.desktop->applications()) {
        if (application.localizedName == name) {
            return &application;
        }
    }
    return nullptr;
}

// Either of the window's titles will do, the one on the desktop or the one accessibility reports,
// as the two can differ.
const SimulatedWindow* SimulationRunner::windowOf(const SimulatedApplication& application,
                                                  const std::string& title) const {
    for (const SimulatedWindow* window : platform_.desktop->windowsOf(application.processIdentifier)) {
        if (window->title == title || window->titleForAccessibility() == title) {
            return window;
        }
    }
    return nullptr;
}

// Names are looked up first, so that an unknown one fails before anything is changed. The cases
// below use the application and window pointers without testing them; quit, click and open
// therefore need an action that carries an application, and minimise and close one that carries a
// title as well.
Expected<void> SimulationRunner::apply(const ScriptAction& action) {
    using Kind = ScriptAction::Kind;
    SimulatedDesktop& desktop = *platform_.desktop;
    SimulatedKeyboard& keyboard = *platform_.keyboard;
    const SimulatedApplication* application = nullptr;
    const SimulatedWindow* window = nullptr;
    // The application to launch need not be running yet, so it is looked up among the installed
    // ones in its own case.
    if (!action.application.empty() && action.kind != Kind::launch) {
        application = applicationNamed(action.application);
        if (!application) {
            return Failure("no running application named \"" + action.application + "\"");
        }
        // For open, the title belongs to the window about to be made, so it is not searched for.
        if (action.title && action.kind != Kind::open) {
            window = windowOf(*application, *action.title);
            if (!window) {
                return Failure("\"" + action.application + "\" has no window titled \"" + *action.title +
                               "\"");
            }
        }
    }
    switch (action.kind) {
    case Kind::press:
        keyboard.press(action.keys.front());
        break;
    case Kind::release:
        keyboard.release(action.keys.front());
        break;
    case Kind::tap:
        // Pressed in the order written and released in reverse: for command and tab, command goes
        // down first and comes up last, so tab is struck while command is held.
        for (std::uint16_t key : action.keys) {
            keyboard.press(key);
        }
        for (auto key = action.keys.rbegin(); key != action.keys.rend(); ++key) {
            keyboard.release(*key);
        }
        break;
    case Kind::hold:
        keyboard.hold(action.keys.front(), action.seconds);
        break;
    case Kind::type:
        return typeText(action.typedText);
    case Kind::click:
        // Without a title, the click goes to the application's focused window; an application that
        // has none is only activated.
        if (window) {
            desktop.focusWindow(window->windowIdentifier);
        } else if (auto front = desktop.focusedWindowOf(application->processIdentifier)) {
            desktop.focusWindow(*front);
        } else {
            desktop.activateApplication(application->processIdentifier);
        }
        break;
    case Kind::launch: {
        const InstalledApplicationBundle* bundle = nullptr;
        // A display name replaces the file name instead of adding to it, so a bundle is found
        // under one name only. The search does not stop at a match: of two bundles with the same
        // name, the later one is taken.
        for (const InstalledApplicationBundle& candidate : installedApplications_) {
            if (candidate.displayName.value_or(lastPathComponentDeletingExtension(candidate.path)) ==
                action.application) {
                bundle = &candidate;
            }
        }
        if (!bundle) {
            return Failure("no installed application named \"" + action.application + "\"");
        }
        // The result is not used as the action's outcome; what the launch changes shows in the
        // collected lines.
        platform_.workspace->openApplication(bundle->path, [](const Expected<void>&) {});
        break;
    }
    case Kind::quit:
        desktop.terminateApplication(application->processIdentifier);
        break;
    case Kind::minimise:
        desktop.minimizeWindow(window->windowIdentifier);
        break;
    case Kind::close:
        desktop.closeWindow(window->windowIdentifier);
        break;
    case Kind::open: {
        SimulatedWindow opened;
        opened.owningProcessIdentifier = application->processIdentifier;
        opened.title = *action.title;
        opened.bounds = Rect::make(200, 150, 900, 640);
        // The identifier comes from the window that openWindow() returns, not from the description
        // passed in, which never had one set.
        const WindowIdentifier identifier = desktop.openWindow(opened).windowIdentifier;
        desktop.focusWindow(identifier);
        break;
    }
    case Kind::wait:
        // Moves virtual time forward, so timers that fall due run without any real waiting.
        platform_.runLoop->advance(action.seconds);
        break;
    case Kind::lockScreen:
        // Locking is announced on the distributed centre, whereas sleep below goes through the
        // workspace.
        platform_.services.distributedNotificationCenter->post(
            Notification{std::string(screenIsLockedNotification), {}});
        break;
    case Kind::sleep:
        platform_.workspace->postSystemNotification(WorkspaceNotification::willSleep);
        break;
    case Kind::grant:
    case Kind::revoke: {
        const bool granted = action.kind == Kind::grant;
        // Any capability other than this name is taken as accessibility.
        if (action.capability == "screen-recording") {
            desktop.setScreenRecordingGranted(granted);
            break;
        }
        // Flipped in System Settings: the program notices as it does on a Mac, at its next activation
        // or within half a second while the welcome window polls.
        desktop.setAccessibilityTrusted(granted);
        break;
    }
    case Kind::set:
        return setPreference(action.preference, action.value);
    case Kind::settings:
    case Kind::toggle:
    case Kind::pick:
    case Kind::settingsScreenshot:
        return applySettingsAction(action);
    }
    return {};
}

// Types the text as separate key strokes, each with its own modifiers. The whole text is decoded
// before the first key goes down, so invalid UTF-8 types nothing.
Expected<void> SimulationRunner::typeText(const std::string& text) {
    SimulatedKeyboard& keyboard = *platform_.keyboard;
    const std::optional<std::u16string> decoded = utf16OfScriptText(text);
    if (!decoded) {
        return Failure("the simulated keyboard cannot type text that is not valid UTF-8");
    }
    const std::u16string& units = *decoded;
    for (std::size_t index = 0; index < units.size(); ++index) {
        // A character beyond the basic plane takes two units and must be looked up as one: U+1F600
        // is D83D DE00, so both units are taken and the index moves on by one more. A leading unit
        // at the very end of the text is looked up alone.
        const bool surrogatePair =
            units[index] >= 0xD800 && units[index] < 0xDC00 && index + 1 < units.size();
        const std::u16string character = units.substr(index, surrogatePair ? 2 : 1);
        index += surrogatePair ? 1 : 0;
        const auto key = keyForCharacter(character);
        if (!key) {
            // Characters before this one have already been typed, and their effects stay.
            return Failure("the simulated keyboard cannot type \"" + text + "\"");
        }
        // Modifiers go down before the key and come up after it, in reverse order, so none is left
        // held for the next character.
        const bool shift = key->flags & EventFlag::shift, option = key->flags & EventFlag::alternate;
        if (shift) {
            keyboard.press(VirtualKeyCode::shift);
        }
        if (option) {
            keyboard.press(VirtualKeyCode::option);
        }
        keyboard.press(key->keyCode);
        keyboard.release(key->keyCode);
        if (option) {
            keyboard.release(VirtualKeyCode::option);
        }
        if (shift) {
            keyboard.release(VirtualKeyCode::shift);
        }
    }
    return {};
}

// A preference is set through its stored form, so that exactly the values the store accepts are
// accepted here: "set cardSize large", "set holdModifier control", "set triggerKeyCode 50".
Expected<void> SimulationRunner::setPreference(const std::string& key, const std::string& value) {
    // The current preferences are encoded to JSON, one field is replaced, and the whole record is
    // decoded again; the decoder is what judges the value.
    PreferencesStore& store = *delegate_->preferencesStore();
    const Expected<CFData> encoded = encodePreferences(store.preferences());
    nlohmann::json record = nlohmann::json::parse(encoded->begin(), encoded->end());
    // With exceptions turned off, text that is not JSON gives a discarded value and is then used
    // as a plain string. So 50 becomes a number, true a boolean and large the string "large",
    // while a number in quotes stays a string.
    nlohmann::json parsedValue = nlohmann::json::parse(value, nullptr, false);
    if (parsedValue.is_discarded()) {
        parsedValue = value;
    }
    // No preference holds an array or an object; refusing them here also keeps a hostile nesting away
    // from the recursive copy and encoding below.
    if (parsedValue.is_structured()) {
        return Failure("\"" + value + "\" is not a valid value for " + key);
    }
    nlohmann::json* target = nullptr;
    // Top-level fields come first, then those of the nested shortcut record, so a key can be
    // written without its parent. The nested record cannot be replaced as a whole. The presence
    // test is needed because indexing a missing key would add it.
    if (record.contains(key) && key != "shortcutConfiguration") {
        target = &record[key];
    } else if (record["shortcutConfiguration"].contains(key)) {
        target = &record["shortcutConfiguration"][key];
    }
    if (!target) {
        return Failure("unknown preference \"" + key + "\"");
    }
    *target = parsedValue;
    // Invalid UTF-8 cannot reach here from a script; replaced rather than thrown should it come another way.
    const std::string text = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // A value of the wrong kind or outside what the decoder accepts fails here, before the store
    // is touched, so the old preferences stay in force.
    const auto decoded = decodePreferences(CFData(text.begin(), text.end()));
    if (!decoded) {
        return Failure("\"" + value + "\" is not a valid value for " + key);
    }
    // The full set is handed over, with the untouched fields as they were read above.
    store.setPreferences(*decoded);
    return {};
}

} // namespace wendlo
