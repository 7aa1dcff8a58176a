/*
 * Downloads one update file under limits on size, time and redirect targets. Starting a transfer
 * hangs a body buffer and a deadline timer on the network reply as its children, and connects
 * handlers that either collect bytes or end the reply with a recorded reason. Once the reply has
 * finished, the caller asks it for the failure text or takes the body. All state of a transfer
 * lives on its reply, so several can run side by side and deleting the reply cleans up everything.
 */
#include "app/updates/UpdateTransfer.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <utility>

namespace wendlo {

namespace {

// The dynamic property of the reply that holds the reason; its mere presence tells that the
// transfer was ended here and not by the network.
constexpr const char* failureProperty = "wendloTransferFailure";
constexpr int maximumRedirects = 10;

// The body as it arrives, read out of the reply at once so that the reply's own buffer stays small.
class TransferBody final : public QObject {
public:
    // The body is found again among the reply's children by this name, so no other child may carry
    // it: the cast after the lookup is unchecked.
    static constexpr const char* name = "wendloTransferBody";
    explicit TransferBody(QObject* parent) : QObject(parent) { setObjectName(QString::fromLatin1(name)); }
    QByteArray bytes;
};

// Read from the network in pieces of this size at most: a faster sender waits.
constexpr qint64 readBufferSize = 256 * 1024;

// The first reason recorded wins. It is stored before the abort because aborting emits the
// finished signal, whose handlers may already ask for it.
void failTransfer(QNetworkReply* reply, const std::string& failure) {
    if (!reply->property(failureProperty).isValid()) {
        reply->setProperty(failureProperty, QString::fromStdString(failure));
    }
    reply->abort();
}

} // namespace

bool isPermittedUpdateAddress(const std::string& address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    if (url.scheme() == u"https") {
        return true;
    }
    if (url.scheme() != u"http") {
        return false;
    }
    const QHostAddress host(url.host());
    return url.host() == u"localhost" || (!host.isNull() && host.isLoopback());
}

QNetworkReply* startUpdateTransfer(QNetworkAccessManager& network, const std::string& address,
                                   const UpdateTransferLimits& limits) {
    QNetworkRequest request(QUrl(QString::fromStdString(address)));
    request.setTransferTimeout(static_cast<int>(limits.idleTimeout.count()));
    // Under this policy a redirect waits until redirectAllowed is emitted, which gives the handler
    // below its chance to refuse. The first address is not checked here, only redirect targets.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(maximumRedirects);
    QNetworkReply* reply = network.get(request);
    reply->setReadBufferSize(readBufferSize);
    auto* body = new TransferBody(reply);
    const std::string tooLarge =
        "the " + limits.what + " is larger than " + std::to_string(limits.maximumSize) + " bytes";

    QObject::connect(reply, &QNetworkReply::redirected, reply,
                     [reply, what = limits.what](const QUrl& target) {
                         const std::string next = target.toString().toStdString();
                         if (isPermittedUpdateAddress(next)) {
                             Q_EMIT reply->redirectAllowed();
                         } else {
                             failTransfer(reply, "the " + what + " redirects to " + next +
                                                     ", which is neither https nor this machine");
                         }
                     });
    // The header only saves the time of a download bound to fail, and the copies of growing: the cap
    // holds on the bytes received.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, body, limits, tooLarge] {
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!declared.isValid()) {
            return;
        }
        // A declared size equal to the maximum is accepted. The reservation comes after the test,
        // so a huge declared length cannot claim memory.
        if (declared.toULongLong() > limits.maximumSize) {
            failTransfer(reply, tooLarge);
        } else {
            body->bytes.reserve(static_cast<qsizetype>(declared.toULongLong()));
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, limits, tooLarge] {
        const QByteArray piece = reply->readAll();
        // Tested before appending, so an oversized piece is dropped whole. With a maximum of 100
        // and 90 bytes held, a piece of 10 is kept and one of 11 ends the transfer.
        if (static_cast<std::uint64_t>(body->bytes.size()) + piece.size() > limits.maximumSize) {
            failTransfer(reply, tooLarge);
            return;
        }
        body->bytes += piece;
    });
    // Unlike the idle timeout, this timer is not restarted by arriving bytes.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, limits] {
        // Whole seconds, rounded down: a deadline of 90500 ms is reported as 90.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limits.deadline).count();
        failTransfer(reply,
                     "the " + limits.what + " did not arrive within " + std::to_string(seconds) + " seconds");
    });
    deadline->start(static_cast<int>(limits.deadline.count()));
    return reply;
}

QByteArray takeUpdateTransferBody(QNetworkReply& reply) {
    // A reply without the named child was not started here; it still holds its own data, which is
    // returned directly.
    auto* body = static_cast<TransferBody*>(reply.findChild<QObject*>(TransferBody::name));
    if (!body) {
        return reply.readAll();
    }
    // Picks up what no readyRead handler has taken yet. The bytes are then moved out, leaving the
    // stored body empty.
    body->bytes += reply.readAll();
    return std::exchange(body->bytes, {});
}

std::string updateTransferFailure(const QNetworkReply& reply) {
    const QVariant failure = reply.property(failureProperty);
    // An aborted reply describes itself only as cancelled, so the recorded reason takes
    // precedence.
    return failure.isValid() ? failure.toString().toStdString() : reply.errorString().toStdString();
}

} // namespace wendlo
