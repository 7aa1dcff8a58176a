#pragma once

namespace wendlo {

// The system alert sound (NSBeep): played where the user acted and nothing could be done.
class AlertSound {
public:
    virtual ~AlertSound() = default;
    virtual void beep() = 0;
};

} // namespace wendlo
