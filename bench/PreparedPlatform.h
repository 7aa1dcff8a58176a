#pragma once

#include "platform/Accessibility.h"
#include "platform/WindowServer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace wendlo::bench {

// A window server whose answers cost nothing: each list the engine asks for is read from the wrapped
// one the first time only (a warm-up press, outside the timed part) and then handed out as the same
// shared value, so a benchmark over it times the engine alone.
class PreparedWindowServer final : public WindowServer {
public:
    explicit PreparedWindowServer(std::shared_ptr<const WindowServer> source) : source_(std::move(source)) {}

    CFValue copyWindowInfo(std::uint32_t options, WindowIdentifier relativeToWindow) const override {
        const std::uint64_t key = (std::uint64_t(options) << 32) | relativeToWindow;
        auto answer = answers_.find(key);
        if (answer == answers_.end()) {
            answer = answers_.emplace(key, source_->copyWindowInfo(options, relativeToWindow)).first;
        }
        return answer->second;
    }

private:
    std::shared_ptr<const WindowServer> source_;
    mutable std::unordered_map<std::uint64_t, CFValue> answers_;
};

// Accessibility whose attribute reads cost one hash look-up: each answer is read from the wrapped
// implementation the first time it is asked for and kept. Writes and actions go straight through.
class PreparedAccessibility final : public Accessibility {
public:
    explicit PreparedAccessibility(std::shared_ptr<Accessibility> source) : source_(std::move(source)) {}

    bool isProcessTrusted() const override { return source_->isProcessTrusted(); }

    AttributeValueResult copyAttributeValue(const AXUIElement& element,
                                            std::string_view attribute) const override {
        const Key key{element.processIdentifier(), element.elementNumber(), attribute};
        auto answer = answers_.find(key);
        if (answer == answers_.end()) {
            const Key kept{key.processIdentifier, key.elementNumber, *names_.emplace(attribute).first};
            answer = answers_.emplace(kept, source_->copyAttributeValue(element, attribute)).first;
        }
        return answer->second;
    }
    AXError setAttributeValue(const AXUIElement& element, std::string_view attribute,
                              const CFValue& value) override {
        answers_.clear();
        return source_->setAttributeValue(element, attribute, value);
    }
    AXError performAction(const AXUIElement& element, std::string_view action) override {
        answers_.clear();
        return source_->performAction(element, action);
    }
    AXError processIdentifier(const AXUIElement& element, ProcessIdentifier& processIdentifier) const override {
        return source_->processIdentifier(element, processIdentifier);
    }

private:
    struct Key {
        ProcessIdentifier processIdentifier;
        std::uint64_t elementNumber;
        std::string_view attribute; // into names_
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return std::hash<std::uint64_t>()(key.elementNumber * 1000003u + std::uint64_t(key.processIdentifier)) ^
                   std::hash<std::string_view>()(key.attribute);
        }
    };

    std::shared_ptr<Accessibility> source_;
    mutable std::unordered_set<std::string> names_;
    mutable std::unordered_map<Key, AttributeValueResult, KeyHash> answers_;
};

} // namespace wendlo::bench
