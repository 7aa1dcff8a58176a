#pragma once

#include "platform/Observable.h"
#include "platform/Task.h"

#include <QMetaObject>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <xcb/xcb.h>

class QSocketNotifier;

namespace wendlo {

// One property's value as the server sent it.
struct X11PropertyValue {
    xcb_atom_t type = XCB_ATOM_NONE;
    std::uint8_t format = 0; // 8, 16 or 32
    std::vector<std::uint8_t> bytes;

    // 32-bit items (CARDINAL, WINDOW, ATOM); empty for another format.
    std::vector<std::uint32_t> items32() const;
    std::optional<std::uint32_t> firstItem32() const;
    // The bytes of an 8-bit property as text, up to its first NUL.
    std::string text() const;
    // The NUL-separated strings of an 8-bit property (WM_CLASS).
    std::vector<std::string> texts() const;
};

// The adapters' own connection to the X server, separate from Qt's, with its event pump on the Qt
// event loop of the thread that opened it.
//
// Events are read when the socket becomes readable (a QSocketNotifier). That alone is not enough:
// while waiting for any reply, xcb reads the socket and queues the events it finds there, after which
// the socket is no longer readable and the notifier would never fire for them. So the queue is drained
// again at the end of every pump, on a queued pass after every synchronous reply (not every Qt event
// dispatcher announces that it is about to block), and just before the loop blocks where the
// dispatcher does announce it. Code that waits for a reply on this connection by itself calls
// `noteSynchronousReply()`.
//
// Replies asked for with `propertyAsync` or `replyAsync` complete their Task in request order as they
// arrive; a connection that breaks completes every pending one with nothing, and reports it once in
// the log.
class X11Connection {
public:
    // Nothing when the display cannot be reached (logged). An empty name means $DISPLAY.
    static std::shared_ptr<X11Connection> open(const std::string& displayName = {});
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return root_; }
    const xcb_screen_t& screen() const { return *screen_; }
    bool hasError() const;

    // The atom of `name`, interned once and cached; XCB_ATOM_NONE when the server cannot answer.
    xcb_atom_t atom(std::string_view name);
    std::string atomName(xcb_atom_t atom);

    // Synchronous reads (one round trip each; several issued with `requestProperty` and collected with
    // `propertyReply` share one).
    std::optional<X11PropertyValue> property(xcb_window_t window, xcb_atom_t property);
    xcb_get_property_cookie_t requestProperty(xcb_window_t window, xcb_atom_t property);
    std::optional<X11PropertyValue> propertyReply(xcb_get_property_cookie_t cookie);

    // An asynchronous read: the Task completes with the value (nothing when absent or the window is
    // gone) on a later pass of the loop.
    Task<std::optional<X11PropertyValue>> propertyAsync(xcb_window_t window, xcb_atom_t property);

    // The reply of any request that has one, by its cookie's sequence number, without waiting for it:
    // the Task completes with the reply (freed when the last copy goes) on a later pass of the loop,
    // or with null when the server answered with an error or the connection broke. Every request
    // sent before this one has been answered by then, so an error of an earlier unchecked request is
    // already in the event queue.
    using Reply = std::shared_ptr<void>;
    Task<Reply> replyAsync(unsigned int sequence);
    template <class ReplyType>
    static std::shared_ptr<ReplyType> replyAs(const Reply& reply) {
        return std::static_pointer_cast<ReplyType>(reply);
    }

    // Sends a client message to the root window as a pager does (SubstructureRedirect|Notify).
    void sendRootMessage(xcb_window_t window, xcb_atom_t type, std::uint32_t data0, std::uint32_t data1 = 0,
                         std::uint32_t data2 = 0, std::uint32_t data3 = 0, std::uint32_t data4 = 0);
    void flush();

    // Every event, in the order the server sent it, on the loop.
    [[nodiscard]] Subscription observeEvents(std::function<void(const xcb_generic_event_t&)> handler) {
        return eventObservers_.add(std::move(handler));
    }

    // Handles everything that is readable or already queued now, without blocking.
    void pump();

    // After waiting for a reply outside the adapters' helpers: drains the queued events on a later pass.
    void noteSynchronousReply();

    // Test seam: without the drains, queued events wait for the next readable byte on the socket
    // (possibly forever). Enabling drains once.
    void setQueuedEventDrainEnabledForTesting(bool enabled);

    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };
    X11Connection(ConstructionKey, xcb_connection_t* connection, int screenNumber);

private:
    struct PendingReply {
        unsigned int sequence;
        std::function<void(Reply)> deliver; // with null for an error or a broken connection
    };

    void expectReply(unsigned int sequence, std::function<void(Reply)> deliver);
    void failPendingReplies();

    void drainQueued();
    void dispatch(xcb_generic_event_t* event);
    void completeArrivedReplies();
    void reportBrokenConnectionOnce();

    xcb_connection_t* connection_;
    const xcb_screen_t* screen_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    std::unique_ptr<QSocketNotifier> notifier_;
    QMetaObject::Connection aboutToBlock_;
    std::unordered_map<std::string, xcb_atom_t> atoms_;
    std::deque<PendingReply> pendingReplies_;
    ObserverList<const xcb_generic_event_t&> eventObservers_;
    bool queuedEventDrainEnabled_ = true;
    bool drainScheduled_ = false;
    bool reportedBroken_ = false;
};

} // namespace wendlo
