#pragma once

#include "platform/AlertSound.h"
#include "platform/x11/X11Connection.h"

#include <memory>

namespace wendlo {

// The X server's bell at the user's volume.
class X11AlertSound final : public AlertSound {
public:
    explicit X11AlertSound(std::shared_ptr<X11Connection> connection) : connection_(std::move(connection)) {}
    void beep() override {
        xcb_bell(connection_->connection(), 0);
        connection_->flush();
    }

private:
    std::shared_ptr<X11Connection> connection_;
};

} // namespace wendlo
