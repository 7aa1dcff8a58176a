#pragma once

#include "platform/Expected.h"

#include <string>

namespace wendlo::testing {

// What a test compares of a result: its failure's text, or "" for a value, so that an assertion
// shows the text of an unexpected failure.
template <class T>
std::string failureText(const Expected<T>& result) {
    return result ? std::string() : result.failure().message();
}

} // namespace wendlo::testing
