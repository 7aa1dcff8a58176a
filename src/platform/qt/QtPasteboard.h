#pragma once

#include "platform/Pasteboard.h"

namespace wendlo {

// The desktop's clipboard through QClipboard. Needs a QGuiApplication.
class QtPasteboard final : public Pasteboard {
public:
    void clearContents() override;
    void setString(const std::string& text) override;
    std::optional<std::string> string() const override;
};

} // namespace wendlo
