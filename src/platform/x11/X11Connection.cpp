/*
 * Carries one xcb connection on the Qt event loop: the socket notifier, the aboutToBlock signal
 * and a queued pass after blocking reads lead to pump(), which hands events to the observers and
 * then completes awaited replies. Property reads either block on their cookie or park a callback
 * in pendingReplies_ until a pump finds the answer. That deque is polled at its front alone, so
 * callbacks must be queued in the order their requests were sent. Once the connection breaks,
 * parked callbacks are run with null.
 */
#include "platform/x11/X11Connection.h"

#include "platform/Logging.h"
#include "platform/x11/XcbReply.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <cstdlib>
#include <cstring>
#include <xcb/xcbext.h>

namespace wendlo {

namespace {

const Logger log{LogCategory::lifecycle};

// Large enough for any title, class or icon the adapters read, in 32-bit units.
constexpr std::uint32_t propertyLengthLimit = 1u << 22;

// Copies the value out, so the caller still owns and frees the reply. A failed request (null) and
// an absent property (type None) both give nothing, while a property that exists with no data
// gives a value with empty bytes.
std::optional<X11PropertyValue> valueOf(xcb_get_property_reply_t* reply) {
    if (!reply || reply->type == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    X11PropertyValue value;
    value.type = reply->type;
    value.format = reply->format;
    const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply));
    // The length is in bytes, not items: three items of format 32 give 12.
    const int length = xcb_get_property_value_length(reply);
    value.bytes.assign(data, data + std::max(length, 0));
    return value;
}

} // namespace

std::vector<std::uint32_t> X11PropertyValue::items32() const {
    if (format != 32) {
        return {};
    }
    // Rounds down, so 10 bytes give two items and the last two bytes are dropped. The copy goes
    // through memcpy because the bytes are not stored as 32-bit objects.
    std::vector<std::uint32_t> items(bytes.size() / 4);
    if (!items.empty()) {
        std::memcpy(items.data(), bytes.data(), items.size() * 4);
    }
    return items;
}

std::optional<std::uint32_t> X11PropertyValue::firstItem32() const {
    // Nothing here means no readable item, which keeps it apart from an item whose value is 0.
    if (format != 32 || bytes.size() < 4) {
        return std::nullopt;
    }
    std::uint32_t item = 0;
    std::memcpy(&item, bytes.data(), 4);
    return item;
}

std::string X11PropertyValue::text() const {
    if (format != 8) {
        return {};
    }
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return std::string(bytes.begin(), end);
}

std::vector<std::string> X11PropertyValue::texts() const {
    std::vector<std::string> strings;
    if (format != 8) {
        return strings;
    }
    auto start = bytes.begin();
    while (start != bytes.end()) {
        const auto end = std::find(start, bytes.end(), std::uint8_t{0});
        strings.emplace_back(start, end);
        // Steps over the NUL but not past the end. The bytes "a\0b\0" give "a" and "b" with no
        // empty string for the closing NUL, while "a\0\0b" gives an empty string in the middle.
        start = end == bytes.end() ? end : end + 1;
    }
    return strings;
}

std::shared_ptr<X11Connection> X11Connection::open(const std::string& displayName) {
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);
    // xcb_connect reports failure through the error state of the object it returns, and that
    // object still has to be released with xcb_disconnect.
    if (!connection || xcb_connection_has_error(connection)) {
        log.error("cannot connect to the X display %{public}s",
                  displayName.empty() ? std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "")
                                      : displayName);
        if (connection) {
            xcb_disconnect(connection);
        }
        return nullptr;
    }
    return std::make_shared<X11Connection>(ConstructionKey(), connection, screenNumber);
}

X11Connection::X11Connection(ConstructionKey, xcb_connection_t* connection, int screenNumber)
    : connection_(connection) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // Walks to the screen the display name chose: for ":0.1" the number is 1 and the loop advances
    // once.
    for (int index = 0; screens.rem > 0 && index < screenNumber; ++index) {
        xcb_screen_next(&screens);
    }
    screen_ = screens.data;
    root_ = screen_->root;

    notifier_ =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { pump(); });
    // Without an event dispatcher on this thread there is no signal to connect, and the notifier
    // and the queued passes do the draining.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        aboutToBlock_ =
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, notifier_.get(), [this] {
                if (queuedEventDrainEnabled_) {
                    pump();
                }
            });
    }
}

X11Connection::~X11Connection() {
    QObject::disconnect(aboutToBlock_);
    // Destroying the notifier drops the handlers and queued passes that captured this object, and
    // it happens while the socket is still open, since xcb_disconnect closes it.
    notifier_.reset();
    // Waiters get nothing rather than never hearing back.
    failPendingReplies();
    xcb_disconnect(connection_);
}

bool X11Connection::hasError() const {
    return xcb_connection_has_error(connection_) != 0;
}

xcb_atom_t X11Connection::atom(std::string_view name) {
    const std::string key(name);
    if (auto known = atoms_.find(key); known != atoms_.end()) {
        return known->second;
    }
    const auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(key.size()), key.data());
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
    noteSynchronousReply();
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{0};
    // A failure is not cached, so the next call for the same name asks the server again.
    if (reply) {
        atoms_.emplace(key, atom);
    }
    return atom;
}

std::string X11Connection::atomName(xcb_atom_t atom) {
    XcbReply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr));
    noteSynchronousReply();
    if (!reply) {
        return {};
    }
    // The name in the reply has no closing NUL, so its length must be passed along.
    return std::string(xcb_get_atom_name_name(reply.get()),
                       static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
}

// Sends without waiting and leaves the property in place (delete is 0). The returned cookie is to
// be collected once, by propertyReply() or through expectReply().
xcb_get_property_cookie_t X11Connection::requestProperty(xcb_window_t window, xcb_atom_t property) {
    return xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                            propertyLengthLimit);
}

std::optional<X11PropertyValue> X11Connection::propertyReply(xcb_get_property_cookie_t cookie) {
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, cookie, nullptr));
    noteSynchronousReply();
    return valueOf(reply.get());
}

std::optional<X11PropertyValue> X11Connection::property(xcb_window_t window, xcb_atom_t property) {
    return propertyReply(requestProperty(window, property));
}

Task<std::optional<X11PropertyValue>> X11Connection::propertyAsync(xcb_window_t window, xcb_atom_t property) {
    TaskCompletionSource<std::optional<X11PropertyValue>> completion;
    Task<std::optional<X11PropertyValue>> task = completion.task();
    expectReply(requestProperty(window, property).sequence, [completion](const Reply& reply) {
        // A null reply turns into an empty result in valueOf(), which copies the bytes before the
        // reply is freed.
        completion.complete(valueOf(static_cast<xcb_get_property_reply_t*>(reply.get())));
    });
    return task;
}

Task<X11Connection::Reply> X11Connection::replyAsync(unsigned int sequence) {
    TaskCompletionSource<Reply> completion;
    Task<Reply> task = completion.task();
    expectReply(sequence, [completion](Reply reply) { completion.complete(std::move(reply)); });
    return task;
}

void X11Connection::expectReply(unsigned int sequence, std::function<void(Reply)> deliver) {
    // On a broken connection the callback runs before this method returns, so callers take their
    // Task from the completion source first.
    if (hasError()) {
        deliver(nullptr);
        return;
    }
    pendingReplies_.push_back({sequence, std::move(deliver)});
    // Nobody blocks on this request, so without the flush it could sit in xcb's output buffer and
    // its answer would not come.
    xcb_flush(connection_);
}

void X11Connection::failPendingReplies() {
    // The list is emptied before the callbacks run, so one that asks for another reply does not
    // change the list being walked.
    for (auto& pending : std::exchange(pendingReplies_, {})) {
        pending.deliver(nullptr);
    }
}

void X11Connection::sendRootMessage(xcb_window_t window, xcb_atom_t type, std::uint32_t data0,
                                    std::uint32_t data1, std::uint32_t data2, std::uint32_t data3,
                                    std::uint32_t data4) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    // The window the message is about; the event itself goes to the root.
    message.window = window;
    message.type = type;
    message.data.data32[0] = data0;
    message.data.data32[1] = data1;
    message.data.data32[2] = data2;
    message.data.data32[3] = data3;
    message.data.data32[4] = data4;
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
}

void X11Connection::noteSynchronousReply() {
    if (drainScheduled_ || !queuedEventDrainEnabled_ || !notifier_) {
        return;
    }
    // Several blocking reads in one handler share a single queued pass.
    drainScheduled_ = true;
    QMetaObject::invokeMethod(
        notifier_.get(),
        [this] {
            // Cleared before pumping, so a blocking read made by a handler inside this pump can
            // schedule the next pass.
            drainScheduled_ = false;
            pump();
        },
        Qt::QueuedConnection);
}

void X11Connection::setQueuedEventDrainEnabledForTesting(bool enabled) {
    queuedEventDrainEnabled_ = enabled;
    if (enabled) {
        noteSynchronousReply();
    }
}

void X11Connection::flush() {
    xcb_flush(connection_);
}

void X11Connection::pump() {
    if (hasError()) {
        reportBrokenConnectionOnce();
        return;
    }
    // Reading events also queues the replies that came with them.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        dispatch(event);
    }
    drainQueued();
    // Events go first, so observers have seen what was queued before a Task completes.
    completeArrivedReplies();
    // A handler may have waited for a reply, queueing more events on the way.
    drainQueued();
    xcb_flush(connection_);
}

void X11Connection::drainQueued() {
    // Takes what xcb has already read and leaves the socket alone, unlike xcb_poll_for_event.
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_)) {
        dispatch(event);
    }
}

void X11Connection::dispatch(xcb_generic_event_t* event) {
    // Takes ownership: the event is freed on return, so an observer must copy what it wants to
    // keep.
    XcbReply<xcb_generic_event_t> owned(event);
    // The mask removes the bit that marks events sent by a client: 0xA1 becomes 0x21, a
    // ClientMessage.
    if ((event->response_type & 0x7f) == 0) {
        return; // an error of a request nobody checks (a window that went away meanwhile)
    }
    eventObservers_.notify(*event);
}

void X11Connection::completeArrivedReplies() {
    while (!pendingReplies_.empty()) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // Zero means no answer yet, and later entries wait behind this one. An error counts as an
        // answer, with a null reply.
        if (!xcb_poll_for_reply(connection_, pendingReplies_.front().sequence, &reply, &error)) {
            if (hasError()) {
                reportBrokenConnectionOnce();
            }
            return;
        }
        PendingReply pending = std::move(pendingReplies_.front());
        // Removed before the callback runs, because that callback may add entries or fail the
        // rest.
        pendingReplies_.pop_front();
        std::free(error);
        pending.deliver(reply ? Reply(reply, std::free) : nullptr);
    }
}

void X11Connection::reportBrokenConnectionOnce() {
    if (!reportedBroken_) {
        reportedBroken_ = true;
        log.error("the connection to the X server broke (error %d)", xcb_connection_has_error(connection_));
        if (notifier_) {
            // A closed socket stays readable, so the notifier would otherwise fire without end.
            notifier_->setEnabled(false);
        }
    }
    // Runs on later reports too, so a reply parked after the first one is still answered.
    failPendingReplies();
}

} // namespace wendlo
