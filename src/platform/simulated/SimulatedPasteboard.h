#pragma once

#include "platform/Pasteboard.h"

namespace wendlo {

// A pasteboard in memory. It keeps only plain text, the one kind the program writes.
class SimulatedPasteboard final : public Pasteboard {
public:
    void clearContents() override {
        text_.reset();
        ++changeCount_;
    }
    void setString(const std::string& text) override {
        text_ = text;
        ++changeCount_;
    }
    std::optional<std::string> string() const override { return text_; }
    int changeCount() const { return changeCount_; }

private:
    std::optional<std::string> text_;
    int changeCount_ = 0;
};

} // namespace wendlo
