#pragma once

#include <cstdint>
#include <string>

struct xkb_context;
struct xkb_compose_table;
struct xkb_compose_state;

namespace wendlo {

// Dead keys and compose sequences (dead_circumflex then e types "ê"), through xkbcommon's compose
// tables: the table of the locale the environment names (LC_ALL, LC_CTYPE, LANG), else that of
// en_US.UTF-8, else that of C. Without any table every key types its own text.
//
// Fed the keysym of each key press in turn; `reset` forgets a sequence begun earlier (a new
// interaction starts from nothing). Main thread only.
class X11ComposeSequence {
public:
    // What a key press types once the sequences it may belong to are taken into account.
    struct Typed {
        enum class Kind {
            ownText,   // the key is no part of a sequence: it types what it always types
            composing, // the key began or advanced a sequence: it types nothing yet
            composed,  // the key ended a sequence: it types `text`
            cancelled, // the key broke off a sequence: it types nothing
        };
        Kind kind = Kind::ownText;
        std::u16string text; // UTF-16, as events carry their text
    };

    explicit X11ComposeSequence(xkb_context* context);
    ~X11ComposeSequence();
    X11ComposeSequence(const X11ComposeSequence&) = delete;
    X11ComposeSequence& operator=(const X11ComposeSequence&) = delete;

    Typed feed(std::uint32_t keysym);
    void reset();
    // The locale whose table is in use; empty when there is none.
    const std::string& locale() const { return locale_; }

private:
    xkb_compose_table* table_ = nullptr;
    xkb_compose_state* state_ = nullptr;
    std::string locale_;
};

} // namespace wendlo
