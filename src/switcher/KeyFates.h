#pragma once

#include "platform/EventTap.h"
#include "switcher/KeyCodeSet.h"

#include <cstdint>

namespace wendlo {

// Which key-downs the tap swallowed, so that what reaches the focused application stays well formed
// per key: a key-up (and every auto-repeat) follows the fate of its key-down. A key whose key-down
// reached the application gets its key-up; one whose key-down was swallowed has its key-up swallowed
// too; a key-up the tap never saw the key-down of passes. A fate is forgotten only at its key's
// key-up, or at the key's next fresh key-down, which shows that the key-up went by unseen (the tap was
// disabled or removed meanwhile). Nothing else forgets one: the key-ups still to come after a reset
// must match the key-downs the application saw.
class KeyFates {
public:
    // A fresh key-down of `keyCode`, before it is answered.
    void keyPressedAfresh(std::int64_t keyCode) { swallowedKeyDowns_.erase(keyCode); }
    // The tap swallowed a fresh key-down, answering after `answerSeconds`. An answer later than the
    // system waits for is ignored: that key-down has reached the application after all.
    void keyDownSwallowed(std::int64_t keyCode, double answerSeconds) {
        if (answerSeconds <= eventTapCallbackTimeout) {
            swallowedKeyDowns_.insert(keyCode);
        }
    }
    // Whether the key-down of the press `keyCode` belongs to was swallowed: an auto-repeat of it must be.
    bool keyDownWasSwallowed(std::int64_t keyCode) const { return swallowedKeyDowns_.contains(keyCode); }
    // The key-up of `keyCode`: swallowed exactly when its key-down was. The press is over either way.
    bool keyUpIsSwallowed(std::int64_t keyCode) { return swallowedKeyDowns_.erase(keyCode) > 0; }

    const KeyCodeSet& swallowedKeyDowns() const { return swallowedKeyDowns_; }

private:
    KeyCodeSet swallowedKeyDowns_;
};

} // namespace wendlo
