#pragma once

#include "platform/Accessibility.h"
#include "platform/WindowServer.h"
#include "platform/simulated/SimulatedAccessibility.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace wendlo::bench {

// A window server whose answers cost nothing: each list the engine asks for is read from the wrapped
// one the first time only (a warm-up press, outside the timed part), copied in one piece, and then
// handed out as the same shared value, so a benchmark over it times the engine alone. The engine asks for two
// lists, so they are kept side by side and found by comparing their integer keys.
class PreparedWindowServer final : public WindowServer {
public:
    explicit PreparedWindowServer(std::shared_ptr<const WindowServer> source) : source_(std::move(source)) {}

    CFValue copyWindowInfo(std::uint32_t options, WindowIdentifier relativeToWindow) const override {
        const std::uint64_t key = (std::uint64_t(options) << 32) | relativeToWindow;
        for (const auto& [prepared, answer] : answers_) {
            if (prepared == key) {
                return answer;
            }
        }
        return answers_
            .emplace_back(key, copiedInOnePiece(source_->copyWindowInfo(options, relativeToWindow)))
            .second;
    }

private:
    // A window server builds the list it answers at the call, each dictionary after the one before;
    // the simulated desktop's dictionaries were made one at a time, when each window was first listed,
    // among the desktop's other allocations. The list is therefore copied, dictionary by dictionary in
    // list order, so that the engine reads it laid out as a fresh answer would be. A dictionary that
    // both lists hold stays one dictionary, as it is in the simulated desktop's answers.
    CFValue copiedInOnePiece(const CFValue& value) const {
        if (const CFArray* array = value.arrayValue()) {
            CFArray copy;
            copy.reserve(array->size());
            for (const CFValue& element : *array) {
                const void* original = element.dictionaryValue();
                if (!original) {
                    copy.push_back(copiedInOnePiece(element));
                    continue;
                }
                auto copied = copiesByOriginal_.find(original);
                if (copied == copiesByOriginal_.end()) {
                    copied = copiesByOriginal_.emplace(original, copiedInOnePiece(element)).first;
                }
                copy.push_back(copied->second);
            }
            return CFValue::array(std::move(copy));
        }
        if (const CFDictionary* dictionary = value.dictionaryValue()) {
            CFDictionary copy;
            for (const auto& [key, element] : *dictionary) {
                copy.emplace(key, copiedInOnePiece(element));
            }
            return CFValue::dictionary(std::move(copy));
        }
        if (const CFString* text = value.stringValue()) {
            return CFValue::string(text->view());
        }
        return value;
    }

    std::shared_ptr<const WindowServer> source_;
    mutable std::vector<std::pair<std::uint64_t, CFValue>> answers_;
    mutable std::unordered_map<const void*, CFValue> copiesByOriginal_;
};

// Accessibility whose attribute reads cost next to nothing: each answer is read from the wrapped
// implementation the first time it is asked for (a warm-up enumeration, outside the timed part) and
// found again through integers alone. Window elements are numbered densely by the desktop, so an
// element's answers sit at its element number in one table; application elements (number 0) are few
// and sit in a second table by process. The attribute names the program reads are constants, so an
// attribute is told by the address of its name before its bytes are compared, and becomes an index
// into the element's row; the answers themselves lie in one run, in the order they were first asked
// for, which is the order an enumeration reads them again. Anything else (an element numbered far
// beyond the others, an attribute the program does not read) goes straight to the wrapped
// implementation, as do writes and actions, which also forget what was prepared.
class PreparedAccessibility final : public Accessibility {
public:
    explicit PreparedAccessibility(std::shared_ptr<Accessibility> source) : source_(std::move(source)) {}

    bool isProcessTrusted() const override { return source_->isProcessTrusted(); }

    AttributeValueResult copyAttributeValue(const AXUIElement& element,
                                            std::string_view attribute) const override {
        const std::size_t column = columnOf(attribute);
        Row* row = column == unknownColumn ? nullptr : rowOf(element);
        if (!row || (row->answers[column] == 0 && isComplete_)) {
            ++unpreparedReads_;
            return source_->copyAttributeValue(element, attribute);
        }
        std::uint32_t& answer = row->answers[column];
        if (answer == 0) {
            answers_.push_back(source_->copyAttributeValue(element, attribute));
            answer = static_cast<std::uint32_t>(answers_.size());
        }
        return answers_[answer - 1];
    }

    // From now on nothing more is prepared: a question not asked before goes to the wrapped
    // implementation each time, so that the tables do not grow (and count as the engine's memory)
    // while a benchmark times or weighs the engine.
    void completePreparation() { isComplete_ = true; }
    // Reads answered by the wrapped implementation since preparation was complete.
    std::size_t unpreparedReads() const { return unpreparedReads_; }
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
    AXUIElement createApplicationElement(ProcessIdentifier processIdentifier) const override {
        return source_->createApplicationElement(processIdentifier);
    }
    std::optional<ProcessIdentifier> processNamedBy(const AXUIElement& element) const override {
        return source_->processNamedBy(element);
    }

private:
    static constexpr std::string_view attributes[] = {
        AccessibilityAttribute::windows,       AccessibilityAttribute::title,
        AccessibilityAttribute::position,      AccessibilityAttribute::size,
        AccessibilityAttribute::subrole,       AccessibilityAttribute::minimized,
        AccessibilityAttribute::main,          AccessibilityAttribute::focused,
        AccessibilityAttribute::focusedWindow,
    };
    static constexpr std::size_t columnCount = std::size(attributes);
    static constexpr std::size_t unknownColumn = columnCount;
    // Past this element number the table would mostly hold empty rows.
    static constexpr std::uint64_t denseElementLimit = 1u << 22;

    // Positions in `answers_` plus one; 0 until the answer is prepared.
    struct Row {
        ProcessIdentifier process = 0;
        bool isPrepared = false;
        std::array<std::uint32_t, columnCount> answers{};
    };

    static std::size_t columnOf(std::string_view attribute) {
        for (std::size_t column = 0; column < columnCount; ++column) {
            if (attribute.data() == attributes[column].data() &&
                attribute.size() == attributes[column].size()) {
                return column;
            }
        }
        for (std::size_t column = 0; column < columnCount; ++column) {
            if (attribute == attributes[column]) {
                return column;
            }
        }
        return unknownColumn;
    }

    Row* rowOf(const AXUIElement& element) const {
        const std::optional<SimulatedElementKey> key = SimulatedAccessibility::keyOf(element);
        if (!key) {
            return nullptr;
        }
        const ProcessIdentifier process = key->processIdentifier;
        const std::uint32_t number = key->elementNumber;
        Row* row = nullptr;
        if (number == SimulatedAccessibility::applicationElementNumber) {
            if (isComplete_) {
                const auto found = applicationRows_.find(process);
                row = found == applicationRows_.end() ? nullptr : &found->second;
            } else {
                row = &applicationRows_[process];
            }
        } else if (number < windowRows_.size()) {
            row = &windowRows_[number];
        } else if (number < denseElementLimit && !isComplete_) {
            windowRows_.resize(number + 1);
            row = &windowRows_[number];
        }
        if (!row || (!row->isPrepared && isComplete_)) {
            return nullptr;
        }
        if (!row->isPrepared) {
            row->process = process;
            row->isPrepared = true;
        }
        return row->process == process ? row : nullptr;
    }

    void forget() {
        windowRows_.clear();
        applicationRows_.clear();
        answers_.clear();
    }

    std::shared_ptr<Accessibility> source_;
    mutable std::vector<Row> windowRows_;
    mutable std::unordered_map<ProcessIdentifier, Row> applicationRows_;
    mutable std::vector<AttributeValueResult> answers_;
    bool isComplete_ = false;
    mutable std::size_t unpreparedReads_ = 0;
};

} // namespace wendlo::bench
