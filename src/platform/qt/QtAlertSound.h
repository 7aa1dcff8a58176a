#pragma once

#include "platform/AlertSound.h"

namespace wendlo {

// The toolkit's beep (QApplication::beep), for a desktop that has no bell of its own to ring.
class QtAlertSound final : public AlertSound {
public:
    void beep() override;
};

} // namespace wendlo
