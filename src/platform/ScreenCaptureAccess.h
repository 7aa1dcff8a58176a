#pragma once

namespace wendlo {

// The screen-capture permission checks of Quartz. Main thread only.
class ScreenCaptureAccess {
public:
    virtual ~ScreenCaptureAccess() = default;

    // CGPreflightScreenCaptureAccess: whether this process may capture other applications' windows.
    // Never prompts.
    virtual bool preflightScreenCaptureAccess() const = 0;
    // CGRequestScreenCaptureAccess: asks the user for the permission when it is missing and answers
    // whether it is held now (a grant given in the prompt takes effect only at the next launch).
    virtual bool requestScreenCaptureAccess() = 0;
};

} // namespace wendlo
