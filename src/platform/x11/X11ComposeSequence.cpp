/*
 * Picks a compose table at construction and runs each keysym through xkbcommon's compose state,
 * turning the resulting status into a Typed. A finished or broken sequence resets the state before
 * feed returns. Without a table the state stays null, so feed answers ownText and reset does
 * nothing.
 */
#include "platform/x11/X11ComposeSequence.h"

#include "platform/Logging.h"

#include <QString>
#include <cstdlib>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

namespace wendlo {

namespace {

// The locale whose conventions govern text, as setlocale(LC_CTYPE, "") would pick it.
std::string environmentLocale() {
    // The first variable that is set and not empty wins: an empty LC_ALL with LANG=de_DE.UTF-8
    // gives de_DE.UTF-8.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            return value;
        }
    }
    return "C";
}

} // namespace

X11ComposeSequence::X11ComposeSequence(xkb_context* context) {
    if (!context) {
        return;
    }
    const std::string wanted = environmentLocale();
    for (const std::string& candidate : {wanted, std::string("en_US.UTF-8"), std::string("C")}) {
        table_ = xkb_compose_table_new_from_locale(context, candidate.c_str(), XKB_COMPOSE_COMPILE_NO_FLAGS);
        if (table_) {
            locale_ = candidate;
            break;
        }
    }
    Logger log{LogCategory::shortcutInterception};
    if (!table_) {
        log.error("no compose table for the locale %{public}s; dead keys type nothing in the launcher",
                  wanted);
        return;
    }
    state_ = xkb_compose_state_new(table_, XKB_COMPOSE_STATE_NO_FLAGS);
    if (locale_ != wanted) {
        log.info("no compose table for the locale %{public}s; using that of %{public}s", wanted, locale_);
    }
}

X11ComposeSequence::~X11ComposeSequence() {
    if (state_) {
        xkb_compose_state_unref(state_);
    }
    if (table_) {
        xkb_compose_table_unref(table_);
    }
}

X11ComposeSequence::Typed X11ComposeSequence::feed(std::uint32_t keysym) {
    // Modifier keysyms such as Shift are ignored by xkbcommon and leave the sequence as it was.
    // Returning here avoids reading the status left by an earlier key.
    if (!state_ || xkb_compose_state_feed(state_, keysym) == XKB_COMPOSE_FEED_IGNORED) {
        return {};
    }
    switch (xkb_compose_state_get_status(state_)) {
    case XKB_COMPOSE_NOTHING:
        return {};
    case XKB_COMPOSE_COMPOSING:
        return {Typed::Kind::composing, {}};
    case XKB_COMPOSE_CANCELLED:
        xkb_compose_state_reset(state_);
        return {Typed::Kind::cancelled, {}};
    case XKB_COMPOSE_COMPOSED:
        break;
    }
    char buffer[64];
    const int length = xkb_compose_state_get_utf8(state_, buffer, sizeof buffer);
    std::u16string text;
    // The length is that of the full string without its terminator, even if it was cut to fit. So
    // 63 bytes fit and 64 do not, and a cut string could end inside a character.
    if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) {
        text = QString::fromUtf8(buffer, length).toStdU16String();
    } else if (const std::uint32_t single = xkb_keysym_to_utf32(xkb_compose_state_get_one_sym(state_))) {
        // A table of a locale that is not UTF-8 gives its strings in another encoding; the keysym
        // says the same.
        text = QString::fromUcs4(reinterpret_cast<const char32_t*>(&single), 1).toStdU16String();
    }
    // Only after the text has been taken, as the reset discards the composed result.
    xkb_compose_state_reset(state_);
    return {Typed::Kind::composed, std::move(text)};
}

void X11ComposeSequence::reset() {
    if (state_) {
        xkb_compose_state_reset(state_);
    }
}

} // namespace wendlo
