#include "platform/posix/PropertyListNesting.h"

#include "platform/posix/BinaryPropertyList.h"

#include <algorithm>
#include <vector>

namespace wendlo {

namespace {

// The end of the construct opened at `start` (the index just past `terminator`), or npos.
std::size_t endOf(std::string_view text, std::size_t start, std::string_view terminator) {
    const std::size_t found = text.find(terminator, start);
    return found == std::string_view::npos ? found : found + terminator.size();
}

// The index just past the '>' that closes the tag opened at `start`, skipping quoted attribute values.
std::size_t endOfTag(std::string_view text, std::size_t start) {
    char quote = 0;
    for (std::size_t index = start + 1; index < text.size(); ++index) {
        const char character = text[index];
        if (quote) {
            quote = character == quote ? 0 : quote;
        } else if (character == '"' || character == '\'') {
            quote = character;
        } else if (character == '>') {
            return index + 1;
        }
    }
    return std::string_view::npos;
}

// The top-level dictionary sits inside <plist>, so a value `maximumDepth` containers down is an element
// that many levels plus two below the document. Unterminated constructs end the scan: what was read
// so far nests within bounds, and the library refuses the rest.
bool xmlNestsWithin(std::string_view text, int maximumDepth) {
    const int maximumElementDepth = maximumDepth + 2;
    int depth = 0;
    std::size_t index = 0;
    while ((index = text.find('<', index)) != std::string_view::npos) {
        const std::string_view rest = text.substr(index);
        std::size_t end;
        if (rest.starts_with("<!--")) {
            end = endOf(text, index + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            end = endOf(text, index + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            end = endOf(text, index + 2, "?>");
        } else if (rest.starts_with("<!") || rest.starts_with("</")) {
            end = endOfTag(text, index);
            // A stray closing tag must not make room for deeper nesting further on.
            depth = rest[1] == '/' ? std::max(depth - 1, 0) : depth;
        } else {
            end = endOfTag(text, index);
            if (end != std::string_view::npos && text[end - 2] != '/' && ++depth > maximumElementDepth) {
                return false;
            }
            // The library cuts a key at a NUL character, silently renaming its value.
            if (rest.starts_with("<key>") && end != std::string_view::npos &&
                text.substr(end, text.find('<', end) - end).find('\0') != std::string_view::npos) {
                return false;
            }
        }
        if (end == std::string_view::npos) {
            return true;
        }
        index = end;
    }
    return true;
}

// A depth-first walk with an explicit stack. Each object is explored once: its height (the longest
// chain of containers below it) and the size of the tree it expands to are remembered, so shared
// objects cost nothing more and a cycle is seen as a member that is still being explored.
bool binaryStaysWithin(std::string_view bytes, PropertyListBounds bounds) {
    BinaryPropertyList list(bytes);
    if (!list.readTrailer() || list.objectCount() > bounds.maximumNodes) {
        return false;
    }
    constexpr std::uint8_t unexplored = 0xFF, exploring = 0xFE;
    std::vector<std::uint8_t> height(list.objectCount(), unexplored);
    std::vector<std::uint64_t> size(list.objectCount(), 0);
    struct Frame {
        std::uint64_t object;
        std::vector<std::uint64_t> members;
        std::size_t next = 0;
        std::uint8_t height = 0;
        std::uint64_t size = 1;
    };
    std::vector<Frame> stack;
    const auto enter = [&](std::uint64_t object) {
        Frame frame{object, {}};
        if (!list.members(object, frame.members)) {
            return false;
        }
        height[object] = exploring;
        stack.push_back(std::move(frame));
        return true;
    };
    if (!enter(list.topObject())) {
        return false;
    }
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.members.size()) {
            height[frame.object] = frame.height;
            size[frame.object] = frame.size;
            const Frame finished = std::move(frame);
            stack.pop_back();
            if (!stack.empty()) {
                Frame& parent = stack.back();
                parent.height = std::max<std::uint8_t>(parent.height, finished.height + 1);
                parent.size += finished.size;
                if (parent.size > bounds.maximumNodes) {
                    return false;
                }
            }
            continue;
        }
        const std::uint64_t member = frame.members[frame.next++];
        if (height[member] == exploring) {
            return false;
        }
        if (height[member] == unexplored) {
            // The stack holds the containers above the member, the top level included.
            if (static_cast<int>(stack.size()) > bounds.maximumDepth || !enter(member)) {
                return false;
            }
            continue;
        }
        if (static_cast<int>(stack.size()) + height[member] > bounds.maximumDepth) {
            return false;
        }
        frame.height = std::max<std::uint8_t>(frame.height, height[member] + 1);
        frame.size += size[member];
        if (frame.size > bounds.maximumNodes) {
            return false;
        }
    }
    return true;
}

} // namespace

bool isPropertyListWithinBounds(std::string_view bytes, PropertyListBounds bounds) {
    if (bytes.starts_with(BinaryPropertyList::magic)) {
        return binaryStaysWithin(bytes, bounds);
    }
    return xmlNestsWithin(bytes, bounds.maximumDepth);
}

} // namespace wendlo
