/*
 * Finds the desktop's icon theme name by asking the XSETTINGS owner over X, and falls back to the
 * configured name. The lookup goes from screen number to selection atom, to owner window, to
 * property bytes, which a bounds-checked reader then walks setting by setting. Failure at any step
 * yields nothing, so the caller can't tell an absent setting from malformed data.
 */
#include "platform/x11/X11ThemeIcons.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace wendlo {

namespace {

// Counts the setup's roots until one matches the connection's root, since the selection name
// carries the screen's index: the second root gives 1, hence _XSETTINGS_S1. Without a match it
// answers 0.
int screenNumberOf(X11Connection& connection) {
    int number = 0;
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection.connection())); screens.rem > 0;
         xcb_screen_next(&screens), ++number) {
        if (screens.data->root == connection.root()) {
            return number;
        }
    }
    return 0;
}

// An announced but empty name is treated like no announcement.
std::string themeNameOf(X11Connection& connection) {
    if (auto name = xsettingsString(connection, "Net/IconThemeName"); name && !name->empty()) {
        return *name;
    }
    return configuredIconThemeName();
}

} // namespace

X11ThemeIcons::X11ThemeIcons(X11Connection& connection)
    : XdgThemeIcons(XdgIconTheme::forEnvironment(themeNameOf(connection))) {}

std::optional<std::string> xsettingsString(X11Connection& connection, std::string_view name) {
    const xcb_atom_t selection = connection.atom("_XSETTINGS_S" + std::to_string(screenNumberOf(connection)));
    const xcb_atom_t settings = connection.atom("_XSETTINGS_SETTINGS");
    if (selection == XCB_ATOM_NONE || settings == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        connection.connection(), xcb_get_selection_owner(connection.connection(), selection), nullptr);
    connection.noteSynchronousReply();
    // The owner is copied out before the reply is freed; a failed request leaves a null reply and
    // counts as no owner.
    const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    if (owner == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    const auto value = connection.property(owner, settings);
    // The reader works on single bytes, so a property stored in 16 or 32 bit units is refused.
    if (!value || value->format != 8) {
        return std::nullopt;
    }
    return xsettingsString(value->bytes, name);
}

// Byte order, 3 bytes of padding, serial, count; then each setting: type (0 integer, 1 string, 2
// colour), padding, name length, the name padded to 4, last-change serial, and its value.
std::optional<std::string> xsettingsString(const std::vector<std::uint8_t>& bytes, std::string_view name) {
    if (bytes.size() < 12) {
        return std::nullopt;
    }
    const bool bigEndian = bytes[0] == 1;
    std::size_t offset = 0;
    // Reads an unsigned number at `offset` and steps past it; when too few bytes remain it leaves
    // `offset` alone. Bytes are folded in from the most significant: little-endian 05 00 is read
    // as 00, then 05, giving 5.
    const auto card = [&](std::size_t width) -> std::optional<std::uint32_t> {
        if (offset + width > bytes.size()) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (std::size_t index = 0; index < width; ++index) {
            const std::uint32_t byte = bytes[offset + (bigEndian ? index : width - 1 - index)];
            value = (value << 8) | byte;
        }
        offset += width;
        return value;
    };
    // Rounds up to a multiple of 4: 5 becomes 8, while 0 and 8 stay.
    const auto padded = [](std::size_t length) { return (length + 3) / 4 * 4; };
    offset = 8;
    const auto count = card(4);
    if (!count) {
        return std::nullopt;
    }
    // An overstated count does no harm to the loop, as the first read past the end stops it.
    for (std::uint32_t setting = 0; setting < *count; ++setting) {
        const auto type = card(1);
        offset += 1;
        const auto nameLength = card(2);
        if (!type || !nameLength || offset + padded(*nameLength) > bytes.size()) {
            return std::nullopt;
        }
        const std::string_view settingName(reinterpret_cast<const char*>(bytes.data()) + offset, *nameLength);
        offset += padded(*nameLength);
        if (!card(4)) {
            return std::nullopt;
        }
        switch (*type) {
        case 0:
            if (!card(4)) {
                return std::nullopt;
            }
            break;
        case 1: {
            const auto length = card(4);
            if (!length || offset + padded(*length) > bytes.size()) {
                return std::nullopt;
            }
            // Only string settings are compared, so an integer or colour of the same name is
            // passed over.
            if (settingName == name) {
                return std::string(reinterpret_cast<const char*>(bytes.data()) + offset, *length);
            }
            offset += padded(*length);
            break;
        }
        case 2:
            // A colour's 8 bytes are skipped unchecked; if they overrun, the next setting's first
            // read fails.
            offset += 8;
            break;
        default:
            // The size of an unknown type's value is unknown, so the settings after it can't be
            // located.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace wendlo
