#pragma once

#include <QNetworkReply>
#include <chrono>
#include <cstdint>
#include <string>

class QNetworkAccessManager;

namespace wendlo {

// Whether an update may be fetched from `address`: https anywhere, plain http only from this machine.
bool isPermittedUpdateAddress(const std::string& address);

// The limits of one download of the updater.
struct UpdateTransferLimits {
    std::string what;                      // what is fetched, for messages: "update feed", "update package"
    std::uint64_t maximumSize;             // bytes of the body, counted as they arrive
    std::chrono::milliseconds idleTimeout; // without a byte arriving
    std::chrono::milliseconds deadline;    // for the whole transfer, however the bytes trickle
};

// Starts a GET of `address` that holds to `limits` and to the address rule at every redirect: a body
// longer than the maximum (as declared or as received), a redirect to an address that is not
// permitted, and a transfer past its deadline all end the reply with an error, whose text
// `updateTransferFailure` gives. The body is taken from the reply as it arrives (the reply's own buffer
// stays small, so a sender faster than the program waits) and is read at the end with
// `takeUpdateTransferBody`. `network` must follow redirects only when told
// (QNetworkRequest::UserVerifiedRedirectPolicy). The reply belongs to the caller.
QNetworkReply* startUpdateTransfer(QNetworkAccessManager& network, const std::string& address,
                                   const UpdateTransferLimits& limits);

// The body of a finished transfer started by `startUpdateTransfer`.
QByteArray takeUpdateTransferBody(QNetworkReply& reply);

// Why `reply` failed: the limit or rule it broke, else the network's own description.
std::string updateTransferFailure(const QNetworkReply& reply);

} // namespace wendlo
