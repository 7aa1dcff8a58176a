#pragma once

#include "platform/Accessibility.h"
#include "platform/WindowServer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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

// Accessibility whose attribute reads cost next to nothing: each answer is read from the wrapped
// implementation the first time it is asked for and kept with the element's other answers. The engine
// reads an element's attributes one after another, so the element last looked up is kept at hand and
// most reads compare a few attribute names only. Writes and actions go straight through, and forget
// what was prepared.
class PreparedAccessibility final : public Accessibility {
public:
    explicit PreparedAccessibility(std::shared_ptr<Accessibility> source) : source_(std::move(source)) {}

    bool isProcessTrusted() const override { return source_->isProcessTrusted(); }

    AttributeValueResult copyAttributeValue(const AXUIElement& element,
                                            std::string_view attribute) const override {
        const ElementKey key{element.processIdentifier(), element.elementNumber()};
        if (!lastElement_ || lastElement_->first != key) {
            lastElement_ = &*elements_.try_emplace(key).first;
        }
        std::vector<Answer>& answers = lastElement_->second;
        for (const Answer& answer : answers) {
            if (answer.attribute == attribute) {
                return answer.result;
            }
        }
        answers.push_back({std::string(attribute), source_->copyAttributeValue(element, attribute)});
        return answers.back().result;
    }
    AXError setAttributeValue(const AXUIElement& element, std::string_view attribute,
                              const CFValue& value) override {
        forget();
        return source_->setAttributeValue(element, attribute, value);
    }
    AXError performAction(const AXUIElement& element, std::string_view action) override {
        forget();
        return source_->performAction(element, action);
    }
    AXError processIdentifier(const AXUIElement& element,
                              ProcessIdentifier& processIdentifier) const override {
        return source_->processIdentifier(element, processIdentifier);
    }

private:
    using ElementKey = std::pair<ProcessIdentifier, std::uint64_t>;
    struct ElementKeyHash {
        // Element numbers and process identifiers are small and dense: mixed, so that they spread.
        std::size_t operator()(const ElementKey& key) const {
            std::uint64_t mixed = key.second ^ (std::uint64_t(std::uint32_t(key.first)) << 40);
            mixed = (mixed ^ (mixed >> 30)) * 0xbf58476d1ce4e5b9u;
            mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebu;
            return mixed ^ (mixed >> 31);
        }
    };
    struct Answer {
        std::string attribute;
        AttributeValueResult result;
    };
    using Elements = std::unordered_map<ElementKey, std::vector<Answer>, ElementKeyHash>;

    void forget() {
        elements_.clear();
        lastElement_ = nullptr;
    }

    std::shared_ptr<Accessibility> source_;
    mutable Elements elements_;
    mutable Elements::value_type* lastElement_ = nullptr;
};

} // namespace wendlo::bench
