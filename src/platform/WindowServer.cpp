#include "platform/WindowServer.h"

namespace wendlo {

const WindowListKeyStrings& windowListKeyStrings() {
    static const WindowListKeyStrings keys;
    return keys;
}

} // namespace wendlo
