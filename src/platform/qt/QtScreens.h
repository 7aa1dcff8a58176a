#pragma once

#include "platform/Screens.h"

namespace wendlo {

// The screens Qt knows (QGuiApplication::screens, in its order; the primary screen as the main one)
// and the pointer (QCursor::pos). Points are Qt's logical pixels. Needs a QGuiApplication.
class QtScreens final : public Screens, public PointerLocation {
public:
    std::vector<ScreenDescription> screens() const override;
    std::optional<ScreenDescription> mainScreen() const override;
    Point mouseLocation() const override;
};

} // namespace wendlo
