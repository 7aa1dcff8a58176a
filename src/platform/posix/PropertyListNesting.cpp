#include "platform/posix/PropertyListNesting.h"

#include <algorithm>
#include <vector>

namespace wendlo {

namespace {

constexpr std::string_view binaryMagic = "bplist00";
constexpr std::size_t binaryTrailerSize = 32;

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
        }
        if (end == std::string_view::npos) {
            return true;
        }
        index = end;
    }
    return true;
}

// Reads the binary format's structure: a trailer at the end locates the offset table, which locates
// each object; containers (arrays, sets, dictionaries) list their members by object number.
class BinaryPropertyList {
public:
    explicit BinaryPropertyList(std::string_view bytes) : bytes_(bytes) {}

    bool readTrailer() {
        if (bytes_.size() < binaryMagic.size() + binaryTrailerSize) {
            return false;
        }
        const std::size_t trailer = bytes_.size() - binaryTrailerSize;
        offsetSize_ = byteAt(trailer + 6);
        referenceSize_ = byteAt(trailer + 7);
        if (offsetSize_ < 1 || offsetSize_ > 8 || referenceSize_ < 1 || referenceSize_ > 8) {
            return false;
        }
        objectCount_ = unsignedAt(trailer + 8, 8);
        topObject_ = unsignedAt(trailer + 16, 8);
        offsetTable_ = unsignedAt(trailer + 24, 8);
        objectsEnd_ = trailer;
        return objectCount_ > 0 && topObject_ < objectCount_ && offsetTable_ <= trailer &&
               objectCount_ <= (trailer - offsetTable_) / offsetSize_;
    }

    std::uint64_t objectCount() const { return objectCount_; }
    std::uint64_t topObject() const { return topObject_; }

    // The members of object `number` (keys and values alike for a dictionary); false when the object
    // cannot be read. Objects other than containers have none.
    bool members(std::uint64_t number, std::vector<std::uint64_t>& result) const {
        result.clear();
        const std::uint64_t offset = unsignedAt(offsetTable_ + number * offsetSize_, offsetSize_);
        if (offset < binaryMagic.size() || offset >= objectsEnd_) {
            return false;
        }
        const unsigned marker = byteAt(offset);
        const unsigned type = marker >> 4;
        if (type != 0xA && type != 0xC && type != 0xD) {
            return true;
        }
        std::uint64_t count = marker & 0xF;
        std::uint64_t position = offset + 1;
        if (count == 0xF) {
            if (position >= objectsEnd_ || (byteAt(position) >> 4) != 0x1 || (byteAt(position) & 0xF) > 3) {
                return false;
            }
            const unsigned width = 1u << (byteAt(position) & 0xF);
            if (position + 1 + width > objectsEnd_) {
                return false;
            }
            count = unsignedAt(position + 1, width);
            position += 1 + width;
        }
        const std::uint64_t references = type == 0xD ? count * 2 : count;
        if (count > objectsEnd_ || references > (objectsEnd_ - position) / referenceSize_) {
            return false;
        }
        for (std::uint64_t index = 0; index < references; ++index) {
            const std::uint64_t member = unsignedAt(position + index * referenceSize_, referenceSize_);
            if (member >= objectCount_) {
                return false;
            }
            result.push_back(member);
        }
        return true;
    }

private:
    unsigned byteAt(std::uint64_t position) const { return static_cast<unsigned char>(bytes_[position]); }
    std::uint64_t unsignedAt(std::uint64_t position, unsigned width) const {
        std::uint64_t value = 0;
        for (unsigned index = 0; index < width; ++index) {
            value = (value << 8) | byteAt(position + index);
        }
        return value;
    }

    std::string_view bytes_;
    unsigned offsetSize_ = 0;
    unsigned referenceSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t topObject_ = 0;
    std::uint64_t offsetTable_ = 0;
    std::uint64_t objectsEnd_ = 0;
};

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
    if (bytes.starts_with(binaryMagic)) {
        return binaryStaysWithin(bytes, bounds);
    }
    return xmlNestsWithin(bytes, bounds.maximumDepth);
}

} // namespace wendlo
