/*
 * Implements keyboard event taps on X11: shortcut keys are grabbed on the root window, and key and
 * modifier events become Event values that travel through the taps. The connection's owner feeds
 * handleEvent() in server order; events queue in pending_, deliverPending() works from the front,
 * and answer() drops a swallowed key or forwards it to a client. After each answer the whole
 * keyboard is taken or given back as the interaction opens or closes. Request sequence numbers
 * tell whether a key came through that hold or through a shortcut grab, which decides how it is
 * forwarded.
 */
#include "platform/x11/X11EventTapSystem.h"

#include "platform/WeakTarget.h"
#include "platform/x11/X11ComposeSequence.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
// The XKB protocol header names a field `explicit`, which C++ reserves.
#define explicit explicitComponents
#include <xcb/xkb.h>
#undef explicit
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace wendlo {

namespace {

// xcb allocates replies, errors and events with malloc, so they must go back through free and not
// delete.
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <class T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

constexpr std::uint8_t accessError = 10; // BadAccess: another client holds the grab
constexpr double keyboardHoldCheckInterval = 0.25;

// Whether an event generated after the request with `sequence` was processed (16-bit wrap-around).
bool isAtOrAfter(std::uint16_t eventSequence, std::uint16_t sequence) {
    // The unsigned difference wraps: event 3 against request 65534 gives 5, so the event is later,
    // while 65534 against 3 gives 65531 and is earlier. The answer holds while the two are less
    // than 32768 requests apart.
    return static_cast<std::uint16_t>(eventSequence - sequence) < 0x8000;
}

std::size_t utf16From(std::uint32_t codePoint, std::array<char16_t, Event::unicodeCapacity>& units) {
    // Zero is a key without text; surrogates and values past 0x10FFFF are not characters. They
    // give a length of 0 and leave the units untouched.
    if (codePoint == 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    if (codePoint < 0x10000) {
        units[0] = static_cast<char16_t>(codePoint);
        return 1;
    }
    // U+1F600 becomes 0xF600 here; its upper ten bits (0x3D) give 0xD83D and its lower ten (0x200)
    // give 0xDE00.
    codePoint -= 0x10000;
    units[0] = static_cast<char16_t>(0xD800 + (codePoint >> 10));
    units[1] = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    return 2;
}

} // namespace

// The connection is borrowed. connectionOwner_ keeps whatever owns it alive, because the
// destructor still sends requests on it. If the setup fails, keymap_ stays null, and createTap()
// and handleEvent() then refuse to work.
X11EventTapSystem::X11EventTapSystem(xcb_connection_t* connection, xcb_window_t root,
                                     std::shared_ptr<RunLoop> runLoop,
                                     std::function<std::string()> windowManagerName,
                                     std::shared_ptr<const void> connectionOwner)
    : connectionOwner_(std::move(connectionOwner)), connection_(connection), root_(root),
      runLoop_(std::move(runLoop)), windowManagerName_(std::move(windowManagerName)) {
    if (!windowManagerName_) {
        windowManagerName_ = [this] { return windowManagerNameFromRoot(); };
    }
    setUpExtension();
}

X11EventTapSystem::~X11EventTapSystem() {
    if (watchdog_) {
        watchdog_->invalidate();
    }
    if (holdCheck_) {
        holdCheck_->invalidate();
    }
    if (!xcb_connection_has_error(connection_)) {
        // Nothing stays grabbed behind a system that is gone.
        if (holdsKeyboard_) {
            releaseKeyboard();
        }
        // Leaves the passive grabs after the keyboard hold, and the flush that follows is needed
        // because no later call would send these requests.
        releaseGrabs();
        xcb_flush(connection_);
    }
    freeKeymap();
    // The compose state was made from the context, so it goes before the context is released.
    compose_.reset();
    if (context_) {
        xkb_context_unref(context_);
    }
}

void X11EventTapSystem::setUpExtension() {
    if (xcb_connection_has_error(connection_)) {
        return;
    }
    std::uint8_t firstEvent = 0;
    if (!xkb_x11_setup_xkb_extension(connection_, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                     XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS,
                                     nullptr, nullptr, &firstEvent, nullptr)) {
        log_.error("the X server has no XKB extension; shortcuts cannot be intercepted");
        return;
    }
    // XKB events share this one event code; the second byte of the event tells them apart.
    xkbEventBase_ = firstEvent;
    keyboardDevice_ = xkb_x11_get_core_keyboard_device_id(connection_);
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (keyboardDevice_ < 0 || !context_ || !loadKeymap()) {
        log_.error("the keyboard map cannot be read; shortcuts cannot be intercepted");
        return;
    }
    compose_ = std::make_unique<X11ComposeSequence>(context_);
    const xcb_query_extension_reply_t* test = xcb_get_extension_data(connection_, &xcb_test_id);
    // XTEST is needed just for typing keys again, so its absence does not stop the taps from
    // working.
    canRetype_ = test && test->present;
    const auto device = static_cast<xcb_xkb_device_spec_t>(keyboardDevice_);
    constexpr std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                     XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    constexpr std::uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                       XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                       XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                       XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    // For the three event types the details are selected as a whole, with map changes limited to
    // the listed parts.
    xcb_xkb_select_events(connection_, device, events, 0, events, mapParts, mapParts, nullptr);
    // A held key repeats as presses alone, without a release before each.
    std::free(xcb_xkb_per_client_flags_reply(
        connection_,
        xcb_xkb_per_client_flags(connection_, device, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                 XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
        nullptr));
    // Focus changes of the root tell when a keyboard grab of ours ends; other masks of this
    // connection on the root stay.
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, root_), nullptr));
    // Setting the event mask replaces this client's earlier one, so the current mask is read and
    // extended: 0x400000 (property changes) with 0x200000 (focus changes) gives 0x600000. Writing
    // the focus bit alone would silence other users of the connection.
    const std::uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
}

// Leaves keymap_ and state_ both set or both null. It overwrites the pointers without releasing
// them, so freeKeymap() has to run before a reload.
bool X11EventTapSystem::loadKeymap() {
    keymap_ =
        xkb_x11_keymap_new_from_device(context_, connection_, keyboardDevice_, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap_) {
        return false;
    }
    state_ = xkb_x11_state_new_from_device(keymap_, connection_, keyboardDevice_);
    if (!state_) {
        freeKeymap();
        return false;
    }
    XcbReply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr));
    X11ModifierKeysyms keysyms;
    if (mapping) {
        const xcb_keycode_t* keyCodes = xcb_get_modifier_mapping_keycodes(mapping.get());
        const int perModifier = mapping->keycodes_per_modifier;
        // The reply is a flat table of eight rows. With four key codes per modifier, the row of
        // modifier 3 (Mod1) starts at index 12; unused places hold 0.
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int index = 0; index < perModifier; ++index) {
                const xcb_keycode_t keyCode = keyCodes[modifier * perModifier + index];
                if (keyCode == 0) {
                    continue;
                }
                // Collects the symbols of the shift levels in the first layout, so a key with Alt
                // on one level and Meta on another contributes both to its modifier.
                const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap_, keyCode, 0);
                for (xkb_level_index_t level = 0; level < levels; ++level) {
                    const xkb_keysym_t* symbols = nullptr;
                    const int count = xkb_keymap_key_get_syms_by_level(keymap_, keyCode, 0, level, &symbols);
                    keysyms[static_cast<std::size_t>(modifier)].insert(
                        keysyms[static_cast<std::size_t>(modifier)].end(), symbols, symbols + count);
                }
            }
        }
    }
    masks_ = modifierMasksFrom(keysyms);
    if (keyboardMapReads_++ == 0) {
        // Later the modifiers follow the state notifications only: the server's state read now may be
        // ahead of notifications still on their way.
        modifierFlags_ = eventFlagsFromModifierState(
            static_cast<std::uint16_t>(xkb_state_serialize_mods(state_, XKB_STATE_MODS_EFFECTIVE) & 0xFF),
            masks_);
    }
    return true;
}

// The pointers are cleared as well as released, since a null keymap_ is how the other methods know
// that there is no keyboard to work with.
void X11EventTapSystem::freeKeymap() {
    if (state_) {
        xkb_state_unref(state_);
        state_ = nullptr;
    }
    if (keymap_) {
        xkb_keymap_unref(keymap_);
        keymap_ = nullptr;
    }
}

// Taps

std::optional<EventTapHandle> X11EventTapSystem::createTap(EventTapLocation, EventTapPlacement placement,
                                                           EventTapOptions options,
                                                           EventMask eventsOfInterest,
                                                           EventTapCallback callback, void* userInfo) {
    if (!callback || !keymap_ || xcb_connection_has_error(connection_)) {
        return std::nullopt;
    }
    const bool grabbedBefore = wantsGrabs();
    const EventTapHandle created = taps_.add(placement, options, eventsOfInterest, callback, userInfo);
    // The shortcut keys are grabbed when the first tap that can swallow key presses appears. Later
    // taps share those grabs, so adding one sends nothing.
    if (!grabbedBefore && wantsGrabs()) {
        renewGrabs();
    }
    return created;
}

std::shared_ptr<RunLoopSource> X11EventTapSystem::createRunLoopSource(EventTapHandle handle, std::int64_t) {
    return taps_.makeSource(handle, weaklyBound(lifetime_, [handle](X11EventTapSystem* system) {
                                // A notice that the tap was disabled goes out before the queued
                                // keys, so the tap can enable itself and then receive them.
                                system->taps_.deliverPendingNotices(handle, system);
                                system->deliverPending();
                            }));
}

void X11EventTapSystem::enableTap(EventTapHandle handle, bool enable) {
    const bool wasEnabled = taps_.isEnabled(handle);
    taps_.setEnabled(handle, enable);
    // Only a change from disabled to enabled matters: keys may have been waiting for this tap, and
    // no new event need come to set the queue moving.
    if (enable && !wasEnabled && taps_.isEnabled(handle) && !pending_.empty()) {
        // Not from inside the caller, which may be in the middle of handling the notice of the disable.
        runLoop_->dispatchAsync(
            weaklyBound(lifetime_, [](X11EventTapSystem* system) { system->deliverPending(); }));
    }
}

bool X11EventTapSystem::isTapEnabled(EventTapHandle handle) const {
    return taps_.isEnabled(handle);
}

void X11EventTapSystem::invalidateTap(EventTapHandle handle) {
    if (!taps_.invalidate(handle)) {
        return;
    }
    // The last tap that could swallow a key press is gone, so the keys go back to the other
    // clients.
    if (!wantsGrabs()) {
        releaseGrabs();
        if (holdsKeyboard_) {
            releaseKeyboard();
        }
    }
    // Keys that waited for this tap are looked at again now, and pass on if no other tap could
    // take them.
    deliverPending();
    xcb_flush(connection_);
}

std::int64_t X11EventTapSystem::integerValueField(const Event& event, EventField field) const {
    return eventIntegerValueField(event, field);
}

EventFlags X11EventTapSystem::flags(const Event& event) const {
    return event.flags;
}

// Gives the modifiers as of the last state notification handled, whichever state is asked for. The
// value can lag behind the server but agrees with the events the taps have been sent.
EventFlags X11EventTapSystem::sourceFlagsState(EventSourceState) const {
    return modifierFlags_;
}

std::size_t X11EventTapSystem::keyboardUnicodeString(const Event& event, std::size_t maximumLength,
                                                     char16_t* buffer) const {
    return copyEventUnicodeString(event, maximumLength, buffer);
}

void X11EventTapSystem::setShortcuts(std::vector<KeyboardShortcut> shortcuts) {
    // An equal list returns early, without new grabs and without a call to
    // deniedShortcutsChanged_.
    if (shortcuts == shortcuts_) {
        return;
    }
    shortcuts_ = std::move(shortcuts);
    // With no tap to serve, the new list is just stored; createTap() grabs it later.
    if (wantsGrabs()) {
        renewGrabs();
    } else {
        deniedShortcuts_.clear(); // the answers were about the old shortcuts
        if (deniedShortcutsChanged_) {
            deniedShortcutsChanged_();
        }
    }
}

void X11EventTapSystem::setInteractionOpen(std::function<bool()> isInteractionOpen) {
    isInteractionOpen_ = std::move(isInteractionOpen);
}

// Grabs

bool X11EventTapSystem::wantsGrabs() const {
    const std::vector<Tap>& taps = taps_.taps();
    return std::any_of(taps.begin(), taps.end(), [](const Tap& each) {
        return each.valid && each.swallows && each.isInterestedIn(EventTypeCode::keyDown);
    });
}

// Replaces the grabs with those for the current shortcuts and keymap, and records which shortcuts
// other clients hold. It waits for the server, and calls deniedShortcutsChanged_ after each real
// renewal, also when nothing was denied, so that a listener can clear an old warning.
void X11EventTapSystem::renewGrabs() {
    std::vector<PlannedGrab> plan = grabPlan();
    // When no grab was granted last time, grabbedKeys_ is empty and the same plan is tried again.
    if (!grabbedKeys_.empty() && plan == plannedGrabs_) {
        return; // the same keys as before: a keyboard switch, not a change of the map
    }
    releaseGrabs();
    deniedShortcuts_.clear();
    std::vector<xcb_void_cookie_t> cookies;
    // The requests are sent together and checked afterwards, so 20 grabs cost about one round trip
    // instead of 20.
    for (const PlannedGrab& planned : plan) {
        cookies.push_back(xcb_grab_key_checked(connection_, 0, root_, planned.key.modifiers,
                                               planned.key.keyCode, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
    }
    std::vector<bool> denied(shortcuts_.size(), false);
    for (std::size_t index = 0; index < plan.size(); ++index) {
        const PlannedGrab& planned = plan[index];
        XcbReply<xcb_generic_error_t> error(xcb_request_check(connection_, cookies[index]));
        if (!error) {
            grabbedKeys_.push_back(planned.key);
        } else if (error->error_code == accessError) {
            // One refused lock variant marks the whole shortcut as denied, while variants that
            // were granted stay grabbed. Other errors are logged and do not count as denied.
            denied[planned.shortcut] = true;
        } else {
            log_.error("grabbing shortcut %{public}s failed (X error %d)",
                       shortcutDisplayName(shortcuts_[planned.shortcut]),
                       static_cast<int>(error->error_code));
        }
    }
    // Stored after releaseGrabs(), which clears it, and after the checks, which still read the
    // plan.
    plannedGrabs_ = std::move(plan);
    for (std::size_t index = 0; index < shortcuts_.size(); ++index) {
        if (denied[index]) {
            deniedShortcuts_.push_back(shortcuts_[index]);
        }
    }
    if (!deniedShortcuts_.empty()) {
        // Asked only after a denial, since the default lookup makes several blocking requests.
        std::string manager = windowManagerName_();
        if (manager.empty()) {
            manager = "unknown";
        }
        for (const KeyboardShortcut& shortcut : deniedShortcuts_) {
            // Control frees only what Alt holds down through a gesture; once chosen, it is no way out.
            const bool controlWouldFreeIt = (shortcut.modifiers & EventFlag::alternate) &&
                                            !(shortcut.modifiers & EventFlag::control) &&
                                            shortcut.keyCode != VirtualKeyCode::space;
            if (controlWouldFreeIt) {
                log_.error(
                    "shortcut %{public}s is held by another client, likely the window manager (%{public}s); "
                    "free it there or choose Control as the hold modifier (which takes Control+Tab from "
                    "browsers and terminals)",
                    shortcutDisplayName(shortcut), manager);
            } else {
                log_.error("shortcut %{public}s is held by another client, likely the window manager "
                           "(%{public}s); free it there",
                           shortcutDisplayName(shortcut), manager);
            }
        }
    }
    xcb_flush(connection_);
    if (deniedShortcutsChanged_) {
        deniedShortcutsChanged_();
    }
}

void X11EventTapSystem::retryShortcuts() {
    // Emptying grabbedKeys_ first defeats the early return for an unchanged plan, so the server is
    // asked again.
    releaseGrabs();
    if (wantsGrabs()) {
        renewGrabs();
    } else if (deniedShortcutsChanged_) {
        deniedShortcuts_.clear();
        deniedShortcutsChanged_();
    }
}

std::vector<X11EventTapSystem::PlannedGrab> X11EventTapSystem::grabPlan() {
    std::vector<PlannedGrab> plan;
    if (!keymap_) {
        return plan;
    }
    // A key grab matches the exact modifier state, so a shortcut needs one grab per lock state.
    // For Alt (0x08), a Caps Lock variant of 0x02 gives a grab for 0x0A; without it the shortcut
    // would go dead while Caps Lock is on.
    const std::vector<std::uint16_t> variants = lockVariants(masks_);
    for (std::size_t index = 0; index < shortcuts_.size(); ++index) {
        const KeyboardShortcut& shortcut = shortcuts_[index];
        const std::optional<std::uint16_t> modifiers = modifierStateFor(shortcut.modifiers, masks_);
        xkb_keycode_t keyCode = XKB_KEYCODE_INVALID;
        // Takes the first candidate name that this keymap knows.
        for (const std::string_view name : keyNamesForVirtualKeyCode(shortcut.keyCode)) {
            keyCode = xkb_keymap_key_by_name(keymap_, std::string(name).c_str());
            if (keyCode != XKB_KEYCODE_INVALID) {
                break;
            }
        }
        // Grab requests carry an 8-bit key code, so a higher one cannot be grabbed. A shortcut
        // that fails here is skipped and the others are still planned.
        if (!modifiers || keyCode == XKB_KEYCODE_INVALID || keyCode > 255) {
            log_.error("shortcut %{public}s cannot be grabbed: this keyboard has no such key or modifier",
                       shortcutDisplayName(shortcut));
            continue;
        }
        for (const std::uint16_t variant : variants) {
            plan.push_back({index, GrabbedKey{static_cast<xcb_keycode_t>(keyCode),
                                              static_cast<std::uint16_t>(*modifiers | variant)}});
        }
    }
    return plan;
}

void X11EventTapSystem::releaseGrabs() {
    for (const GrabbedKey& key : grabbedKeys_) {
        // The modifiers must equal those of the grab, which is why the granted pairs are kept.
        // Ungrabbing just the granted ones leaves nothing to ask of the server for the rest.
        xcb_ungrab_key(connection_, key.keyCode, root_, key.modifiers);
    }
    grabbedKeys_.clear();
    plannedGrabs_.clear();
}

// Follows the EWMH route: a root property names a window, and that window's title is the window
// manager's name. Each step is a blocking request, and a missing or malformed answer gives an
// empty name.
std::string X11EventTapSystem::windowManagerNameFromRoot() const {
    const auto atom = [this](const char* name) {
        XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    };
    const auto read = [this](xcb_window_t window, xcb_atom_t property) {
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
        return reply;
    };
    const auto check = read(root_, atom("_NET_SUPPORTING_WM_CHECK"));
    if (!check || check->format != 32 || xcb_get_property_value_length(check.get()) < 4) {
        return {};
    }
    xcb_window_t manager = XCB_WINDOW_NONE;
    std::memcpy(&manager, xcb_get_property_value(check.get()), 4);
    // Tries the EWMH title first and the older WM_NAME second; a title that is empty or not 8-bit
    // is skipped.
    for (const xcb_atom_t property : {atom("_NET_WM_NAME"), xcb_atom_t{XCB_ATOM_WM_NAME}}) {
        const auto name = read(manager, property);
        if (name && name->format == 8 && xcb_get_property_value_length(name.get()) > 0) {
            const auto* text = static_cast<const char*>(xcb_get_property_value(name.get()));
            // Property data has no guaranteed closing NUL, so the search for one is bounded by the
            // property's length.
            return std::string(
                text, strnlen(text, static_cast<std::size_t>(xcb_get_property_value_length(name.get()))));
        }
    }
    return {};
}

// Events

bool X11EventTapSystem::handleEvent(const xcb_generic_event_t& event) {
    return keymap_ && dispatch(event);
}

void X11EventTapSystem::setSynchronousReplyNotice(std::function<void()> noticeSynchronousReply) {
    noticeSynchronousReply_ = std::move(noticeSynchronousReply);
    noteSynchronousReplies(); // the constructor waited for the keyboard's map and state
}

void X11EventTapSystem::noteSynchronousReplies() {
    // Waiting for a reply, xcb queues the events it reads on the way; the connection's owner hands
    // them on later.
    if (noticeSynchronousReply_) {
        noticeSynchronousReply_();
    }
}

bool X11EventTapSystem::dispatch(const xcb_generic_event_t& event) {
    const std::uint8_t type = event.response_type & 0x7f;
    // Every event but KeymapNotify carries the sequence of the last request the server had read.
    if (type != XCB_KEYMAP_NOTIFY) {
        // Has to run before handleKey(), which reads both flags. If the grab was request 500, a
        // key with sequence 499 came before it and one with 500 or more came after it.
        if (awaitingKeyboardGrab_ && isAtOrAfter(event.sequence, keyboardGrabSequence_)) {
            awaitingKeyboardGrab_ = false;
        }
        if (awaitingKeyboardRelease_ && isAtOrAfter(event.sequence, keyboardReleaseSequence_)) {
            awaitingKeyboardRelease_ = false;
        }
    }
    switch (type) {
    case XCB_KEY_PRESS:
        handleKey(reinterpret_cast<const xcb_key_press_event_t&>(event), true);
        return true;
    case XCB_KEY_RELEASE:
        // Press and release events have the same layout, so one handler reads both.
        handleKey(reinterpret_cast<const xcb_key_press_event_t&>(event), false);
        return true;
    case XCB_FOCUS_OUT:
        handleFocusOut(reinterpret_cast<const xcb_focus_out_event_t&>(event));
        return false;
    case XCB_MAPPING_NOTIFY:
        // A change of the mouse button order leaves the keys as they were.
        if (reinterpret_cast<const xcb_mapping_notify_event_t&>(event).request != XCB_MAPPING_POINTER) {
            keyboardMappingChanged();
        }
        return false;
    default:
        break;
    }
    if (type != xkbEventBase_) {
        return false;
    }
    // The second byte holds the XKB subtype, the same place in each event of the extension.
    switch (reinterpret_cast<const std::uint8_t*>(&event)[1]) {
    case XCB_XKB_STATE_NOTIFY:
        handleStateNotify(&event);
        break;
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
    case XCB_XKB_MAP_NOTIFY:
        keyboardMappingChanged();
        break;
    default:
        break;
    }
    return true;
}

// Builds two forms of the key: an Event for the taps and the raw X event for forwarding. The key
// joins the queue even when delivery is already under way, so order is kept and the running loop
// picks it up.
void X11EventTapSystem::handleKey(const xcb_key_press_event_t& key, bool pressed) {
    PendingEvent pending;
    pending.isKey = true;
    pending.isPress = pressed;
    pending.x11KeyCode = key.detail;
    pending.time = key.time;
    pending.key = key;
    // Read now, while the grab and ungrab still on their way are those the server had read or not.
    pending.cameThroughKeyboardHold = holdsKeyboard_ ? !awaitingKeyboardGrab_ : awaitingKeyboardRelease_;
    Event& event = pending.event;
    event.type = pressed ? EventTypeCode::keyDown : EventTypeCode::keyUp;
    const char* name = xkb_keymap_key_get_name(keymap_, key.detail);
    // The key is identified by its name in the keymap, so by position and not by the symbol it
    // types. A key without a known name gets a code derived from its X key code.
    const std::int64_t keyCode =
        (name ? virtualKeyCodeForKeyName(name) : std::nullopt).value_or(unmappedVirtualKeyCode(key.detail));
    event.setIntegerField(EventField::keyboardEventKeycode, keyCode);
    // Tested before the set changes. With detectable auto-repeat, press, press, release of one key
    // gives the repeat values 0, 1, 0.
    const bool isRepeat = pressed && keysDown_.contains(key.detail);
    if (pressed) {
        keysDown_.insert(key.detail);
    } else {
        keysDown_.erase(key.detail);
    }
    event.setIntegerField(EventField::keyboardEventAutorepeat, isRepeat ? 1 : 0);
    // X reports the modifiers as they were just before the event, so the press of Alt itself does
    // not yet contain Alt.
    event.flags = eventFlagsFromModifierState(key.state, masks_) | keyPositionFlags(keyCode);
    setTypedText(event, key.detail, pressed && !isRepeat);
    pending_.push_back(pending);
    deliverPending();
}

void X11EventTapSystem::setTypedText(Event& event, xcb_keycode_t keyCode, bool freshPress) {
    std::array<char16_t, Event::unicodeCapacity>& units = event.unicodeString;
    // Only text typed into an interaction of this program can be part of a dead-key sequence: the
    // keys of the shortcut grabs are typed at another client.
    if (freshPress && holdsKeyboard_ && compose_) {
        const X11ComposeSequence::Typed typed = compose_->feed(xkb_state_key_get_one_sym(state_, keyCode));
        if (typed.kind != X11ComposeSequence::Typed::Kind::ownText) {
            // Text longer than the event can hold is cut to its capacity.
            event.unicodeLength = std::min(typed.text.size(), units.size());
            std::copy_n(typed.text.begin(), event.unicodeLength, units.begin());
            return;
        }
    }
    event.unicodeLength = utf16From(xkb_state_key_get_utf32(state_, keyCode), units);
}

void X11EventTapSystem::handleStateNotify(const void* notifyBytes) {
    const auto& notify = *static_cast<const xcb_xkb_state_notify_event_t*>(notifyBytes);
    if (notify.deviceID != keyboardDevice_) {
        return;
    }
    // Comes before the comparison of flags, because a layout switch leaves the flags equal and
    // still changes the text that later keys type.
    xkb_state_update_mask(state_, notify.baseMods, notify.latchedMods, notify.lockedMods,
                          static_cast<xkb_layout_index_t>(notify.baseGroup),
                          static_cast<xkb_layout_index_t>(notify.latchedGroup), notify.lockedGroup);
    const EventFlags modifiers = eventFlagsFromModifierState(notify.mods, masks_);
    if (modifiers == modifierFlags_) {
        return;
    }
    modifierFlags_ = modifiers;
    // isKey stays unset, so this event neither waits for a tap nor is forwarded to a client; the
    // server reports modifiers to clients by itself.
    PendingEvent pending;
    pending.time = notify.time;
    pending.event.type = EventTypeCode::flagsChanged;
    pending.event.flags = modifiers;
    const char* name = xkb_keymap_key_get_name(keymap_, notify.keycode);
    pending.event.setIntegerField(EventField::keyboardEventKeycode,
                                  (name ? virtualKeyCodeForKeyName(name) : std::nullopt)
                                      .value_or(unmappedVirtualKeyCode(notify.keycode)));
    pending_.push_back(pending);
    deliverPending();
}

void X11EventTapSystem::handleFocusOut(const xcb_focus_out_event_t& focus) {
    // releaseKeyboard() clears holdsKeyboard_ first, so the focus event of an ungrab made here is
    // ignored. The sequence test leaves out the end of a shortcut grab that came before the hold.
    if (!holdsKeyboard_ || focus.mode != XCB_NOTIFY_MODE_UNGRAB || focus.event != root_ ||
        !isAtOrAfter(focus.sequence, keyboardGrabSequence_)) {
        return;
    }
    // Repeats the bookkeeping of releaseKeyboard() without sending an ungrab, since the grab has
    // already ended at the server.
    holdsKeyboard_ = false;
    keysDown_.clear();
    if (holdCheck_) {
        holdCheck_->invalidate();
        holdCheck_.reset();
    }
    retypeKeysTypedAfterTheInteraction();
    log_.error("the keyboard grab was broken; the shortcuts keep working without it");
    reportDisabled(EventTypeCode::tapDisabledByUserInput);
}

void X11EventTapSystem::keyboardMappingChanged() {
    if (mappingRefreshScheduled_) {
        return;
    }
    // Mapping changes come in bursts; read the keymap once after the burst.
    mappingRefreshScheduled_ = true;
    runLoop_->dispatchAsync(weaklyBound(lifetime_, [](X11EventTapSystem* system) {
        system->mappingRefreshScheduled_ = false;
        // The old map goes first, because loadKeymap() overwrites the pointers.
        system->freeKeymap();
        if (!system->loadKeymap()) {
            system->log_.error("the keyboard map cannot be read; shortcuts cannot be intercepted");
            // handleEvent() ignores keys when there is no keymap, so keys still grabbed would
            // vanish.
            system->releaseGrabs();
            return;
        }
        if (system->wantsGrabs()) {
            // If the new map yields the same grabs, this returns early and the grabs stay in place
            // throughout.
            system->renewGrabs();
        }
        system->noteSynchronousReplies();
    }));
}

// Delivery

void X11EventTapSystem::deliverPending() {
    // A tap callback can lead back here, for instance by invalidating a tap. Going on inside it
    // would handle the front event twice, so the outer loop does the work.
    if (delivering_) {
        return;
    }
    delivering_ = true;
    while (!pending_.empty()) {
        // The taps work on a copy, so a key that waits is offered unchanged the next time.
        Event travelling = pending_.front().event;
        if (pending_.front().time != XCB_CURRENT_TIME) {
            // Set before the callbacks run: they act on behalf of this key (a commit activates).
            lastEventTime_ = pending_.front().time;
        }
        const Passage passage = passThroughTaps(travelling);
        // Modifier changes do not wait: when no tap can take one now, it is dropped from the
        // queue.
        if (passage == Passage::waiting && pending_.front().isKey) {
            if (!watchdog_) {
                // Bounds the wait: no key waits for a tap for long.
                watchdog_ = runLoop_->scheduleTimer(
                    watchdogInterval, TimerRepetition::once, RunLoopMode::commonModes,
                    weaklyBound(lifetime_, [](X11EventTapSystem* system) { system->watchdogFired(); }));
            }
            break;
        }
        const PendingEvent done = pending_.front();
        // Removed before it is answered, so that the queue holds just the events still to be
        // handled.
        pending_.pop_front();
        answer(done, passage == Passage::swallowed);
    }
    // The timer is kept while a key waits and cancelled once the queue is empty.
    if (pending_.empty() && watchdog_) {
        watchdog_->invalidate();
        watchdog_.reset();
    }
    delivering_ = false;
    xcb_flush(connection_);
}

X11EventTapSystem::Passage X11EventTapSystem::passThroughTaps(Event& event) {
    bool delivered = false;
    bool someTapCouldTakeIt = false;
    for (const EventTapHandle handle : taps_.handlesInStreamOrder()) {
        // Looked up afresh by handle, because the callback of an earlier tap may have invalidated
        // this one.
        const Tap* target = taps_.find(handle);
        if (!target || !target->valid || !target->isInterestedIn(event.type)) {
            continue;
        }
        if (!deliverable(*target)) {
            someTapCouldTakeIt = true;
            continue;
        }
        delivered = true;
        Event* answered = target->callback(this, event.type, &event, target->userInfo);
        const Tap* after = taps_.find(handle);
        // A null answer swallows the event only if the tap was made to swallow and still exists;
        // from a listening tap it is ignored and the event goes on.
        if (!answered && after && after->swallows) {
            return Passage::swallowed;
        }
        if (answered && answered != &event) {
            // A replacement is seen by the later taps alone. What reaches a client is the raw X
            // event kept in the queue.
            event = *answered;
        }
    }
    // One tap that received the event is enough to let it go on. With a disabled tap and an
    // enabled listener the result is passed; with the disabled tap alone it is waiting.
    return !delivered && someTapCouldTakeIt ? Passage::waiting : Passage::passed;
}

bool X11EventTapSystem::deliverable(const Tap& candidate) const {
    if (!candidate.valid || !candidate.enabled) {
        return false;
    }
    // An enabled tap can be called once its source is alive, valid and added to the run loop in
    // one of the two modes. Until then its keys wait.
    auto source = candidate.source.lock();
    return source && source->isValid() &&
           (runLoop_->containsSource(source, RunLoopMode::commonModes) ||
            runLoop_->containsSource(source, RunLoopMode::defaultMode));
}

void X11EventTapSystem::answer(const PendingEvent& pending, bool swallowed) {
    if (pending.isKey && !swallowed) {
        pass(pending);
    }
    // Comes after pass(): a key typed once the interaction has ended is first stored, and the
    // release of the keyboard made here then types it again. It runs for swallowed events too,
    // since their callbacks may have opened or closed the interaction.
    updateKeyboardHold();
}

bool X11EventTapSystem::interactionOpen() const {
    return isInteractionOpen_ && isInteractionOpen_();
}

void X11EventTapSystem::pass(const PendingEvent& pending) {
    if (!pending.cameThroughKeyboardHold) {
        // One of the shortcut grabs took the key, and takes every key until it comes up: the server
        // cannot give it to anyone else now, so it is handed to the focused window directly.
        sendToFocusedWindow(pending);
        return;
    }
    if (holdsKeyboard_ && interactionOpen()) {
        return; // a key of the open interaction; X gives a held keyboard's keys to no one else
    }
    // Typed after the interaction ended, before the keyboard was given back: typed again once it is,
    // each release after its press. A release whose press reached its client directly (the hold
    // modifier's) is not typed again: no client sees a key come up twice.
    if (pending.isPress) {
        retypedKeysDown_.insert(pending.x11KeyCode);
    } else if (retypedKeysDown_.erase(pending.x11KeyCode) == 0) {
        return;
    }
    if (holdsKeyboard_) {
        // Typing it now would send it straight back through our own keyboard grab.
        keysTypedAfterTheInteraction_.push_back(pending);
    } else {
        retype(pending);
    }
}

void X11EventTapSystem::retype(const PendingEvent& pending) {
    if (!canRetype_) {
        if (!reportedMissingTest_) {
            reportedMissingTest_ = true;
            log_.error("the X server has no XTEST extension; keys typed while a switch ends are lost");
        }
        return;
    }
    // The server treats this as a real key press, so it takes the normal route to the focused
    // client.
    xcb_test_fake_input(connection_, pending.isPress ? XCB_KEY_PRESS : XCB_KEY_RELEASE, pending.x11KeyCode,
                        XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
}

void X11EventTapSystem::retypeKeysTypedAfterTheInteraction() {
    for (const PendingEvent& pending : keysTypedAfterTheInteraction_) {
        retype(pending);
    }
    keysTypedAfterTheInteraction_.clear();
}

void X11EventTapSystem::sendToFocusedWindow(const PendingEvent& pending) {
    XcbReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    noteSynchronousReplies();
    // Focus can be nowhere or follow the pointer; neither value is a window that could receive the
    // event.
    if (!focus || focus->focus == XCB_WINDOW_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT) {
        log_.error("a key passed on has no focused window to go to");
        return;
    }
    // Keeps the original time, modifiers and key code, and changes only the window fields to fit
    // the receiver.
    xcb_key_press_event_t event = pending.key;
    event.event = focus->focus;
    event.child = XCB_WINDOW_NONE;
    // With propagation on, a focused window that does not select key events hands the event to its
    // ancestors.
    xcb_send_event(connection_, 1, focus->focus,
                   pending.isPress ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                   reinterpret_cast<const char*>(&event));
}

void X11EventTapSystem::watchdogFired() {
    watchdog_.reset();
    // During a delivery the loop is already dealing with the front key, so there is nothing to
    // give up on.
    if (delivering_ || pending_.empty()) {
        return;
    }
    log_.error("no event tap answered a key within 100 ms; the key was passed on");
    const PendingEvent stuck = pending_.front();
    pending_.pop_front();
    // Taps that do not answer must not keep the keyboard. Since the hold is over before pass()
    // runs, a key that came through it is typed again at once.
    if (holdsKeyboard_) {
        releaseKeyboard();
    }
    if (stuck.isKey) {
        pass(stuck);
    }
    // Only the front key was given up. The next one is offered to the taps, and starts a new timer
    // if it has to wait as well.
    deliverPending();
}

// Brings the keyboard grab in line with the interaction, and does nothing when the two already
// agree. It can leave the grab in place for now, so it is called after each answered event and
// from a repeating timer.
void X11EventTapSystem::updateKeyboardHold() {
    const bool wanted = interactionOpen() && wantsGrabs();
    if (wanted == holdsKeyboard_) {
        return;
    }
    if (!wanted) {
        // A key that went down while the keyboard was held comes up to the taps too (the Escape that
        // cancelled, the Tab still down when the switcher closed): its release must not reach a client
        // that never saw it go down.
        if (!keysDown_.empty()) {
            forgetKeysUpAtTheServer();
        }
        // With a key still down the hold stays, and the next event or timer tick tries again.
        if (keysDown_.empty()) {
            releaseKeyboard();
        }
        return;
    }
    // Asynchronous, as the shortcut grabs: the server never waits for this program to go on with the
    // keyboard, so neither a busy nor a stopped program can freeze it.
    const xcb_grab_keyboard_cookie_t cookie =
        xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // Events carry 16 bits of the sequence, so the cookie's number is cut to match.
    keyboardGrabSequence_ = static_cast<std::uint16_t>(cookie.sequence);
    awaitingKeyboardGrab_ = true;
    XcbReply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(connection_, cookie, nullptr));
    noteSynchronousReplies();
    // Another client may hold the keyboard. The failure is logged once, but the taps are disabled
    // on each refusal so that they learn of it.
    if (!reply || reply->status != XCB_GRAB_STATUS_SUCCESS) {
        if (!reportedRefusedGrab_) {
            reportedRefusedGrab_ = true;
            log_.error("the keyboard cannot be held (grab status %d); the shortcuts keep working without it",
                       reply ? static_cast<int>(reply->status) : -1);
        }
        reportDisabled(EventTypeCode::tapDisabledByUserInput);
        return;
    }
    holdsKeyboard_ = true;
    retypedKeysDown_.clear();
    if (compose_) {
        compose_->reset(); // a dead key typed before the interaction does not reach into it
    }
    // An interaction can end without a key (the screen locks): look again now and then.
    holdCheck_ = runLoop_->scheduleTimer(keyboardHoldCheckInterval, TimerRepetition::repeating,
                                         RunLoopMode::commonModes,
                                         weaklyBound(lifetime_, [](X11EventTapSystem* system) {
                                             // During a delivery answer() makes this check itself,
                                             // so the timer stays out of the way.
                                             if (!system->delivering_) {
                                                 system->updateKeyboardHold();
                                                 xcb_flush(system->connection_);
                                             }
                                         }));
}

// A key can come up unseen: pressed while a shortcut grab took the keyboard, before the hold, and
// released after that grab ended. The server's key map settles it, so that the hold never waits for
// a release that went elsewhere; a release still on its way is handled as it arrives.
void X11EventTapSystem::forgetKeysUpAtTheServer() {
    XcbReply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(connection_, xcb_query_keymap(connection_), nullptr));
    noteSynchronousReplies();
    if (!keymap) {
        return;
    }
    // The map has one bit per key code: key 38 is bit 6 of byte 4. If the server did not answer,
    // the keys stay recorded and the hold goes on.
    std::erase_if(keysDown_, [&](xcb_keycode_t key) { return !(keymap->keys[key / 8] & (1u << (key % 8))); });
}

// Gives the keyboard back and types the stored keys again. Requests on one connection are
// processed in order, so the ungrab takes effect before the retyped keys and they reach the
// focused client.
void X11EventTapSystem::releaseKeyboard() {
    // Keys already on their way to this program arrive after the ungrab: their sequence tells them.
    keyboardReleaseSequence_ =
        static_cast<std::uint16_t>(xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME).sequence);
    awaitingKeyboardRelease_ = true;
    holdsKeyboard_ = false;
    // Keys released while the keyboard was not ours were never seen going up.
    keysDown_.clear();
    if (holdCheck_) {
        holdCheck_->invalidate();
        holdCheck_.reset();
    }
    retypeKeysTypedAfterTheInteraction();
}

void X11EventTapSystem::reportDisabled(EventType reason) {
    for (const EventTapHandle handle : taps_.handlesInStreamOrder()) {
        // A tap that is already off is left alone, so it is not disabled twice. Until a tap is
        // enabled again, a key that it alone could take waits in the queue or is passed on by the
        // watchdog.
        if (taps_.isEnabled(handle)) {
            taps_.disable(handle, reason, *runLoop_);
        }
    }
}

} // namespace wendlo
