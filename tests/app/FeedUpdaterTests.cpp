#include "app/updates/FeedUpdater.h"
#include "app/updates/PackageSignature.h"
#include "app/updates/StandardSoftwareUpdateService.h"
#include "platform/simulated/SimulatedUserDefaults.h"
#include "support/QtTestApplication.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <sodium.h>

namespace wendlo {
namespace {

// A one-request-per-connection HTTP server on 127.0.0.1 with fixed answers by path. A path answered
// with `drop` sends half a response and closes the connection; one with a `location` redirects there;
// `declaredLength` replaces the body's length in the header (-1: no header, the end of the body is the
// end of the connection); `trickle` sends the body a byte every 100 ms.
class LocalHttpServer {
public:
    // The tables fill this by position, as in {"", true} for a dropped connection, so the order of
    // the fields matters. When several are set, drop is looked at first, then location, then the
    // body.
    struct Answer {
        std::string body;
        bool drop = false;
        std::string location;
        std::optional<long long> declaredLength;
        bool trickle = false;
    };
    // Looked up when a request arrives, so a test can fill it after the server has started
    // listening and its port is known.
    std::map<std::string, Answer> answers;

    LocalHttpServer() {
        testing::qtTestApplication();
        // No port is given, so the system picks a free one and test runs don't collide; address()
        // reads it back.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                // Data that arrived before readyRead was connected would not be announced again,
                // so it is answered here.
                if (socket->bytesAvailable() > 0) {
                    answer(socket);
                }
            }
        });
    }
    std::string address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
    }

private:
    void answer(QTcpSocket* socket) {
        // A request may arrive in pieces and raise readyRead more than once; the mark on the
        // socket keeps the answer from being written twice. A property that was never set reads as
        // false.
        if (socket->property("answered").toBool()) {
            return;
        }
        socket->setProperty("answered", true);
        const QByteArray request = socket->readAll();
        // The request line "GET /feed.xml HTTP/1.1" splits at its spaces, which puts the path at
        // index 1. A request without a space gives an empty path and ends in the 404 answer.
        const QList<QByteArray> words = request.split(' ');
        const std::string path = words.size() > 1 ? words[1].toStdString() : "";
        const auto found = answers.find(path);
        if (found == answers.end()) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else if (found->second.drop) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\npartial");
            // abort() throws away what is still waiting to be written, so the start of the
            // response is flushed first. The client gets 7 of the 100000 bytes promised.
            socket->flush();
            socket->abort();
            return;
        } else if (!found->second.location.empty()) {
            socket->write(("HTTP/1.1 302 Found\r\nLocation: " + found->second.location +
                           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                              .c_str());
        } else {
            const Answer& answer = found->second;
            const long long length =
                answer.declaredLength.value_or(static_cast<long long>(answer.body.size()));
            // A negative length leaves the header out; a declared length that differs from the
            // body is sent as it stands.
            const std::string header =
                length >= 0 ? "Content-Length: " + std::to_string(length) + "\r\n" : "";
            socket->write(("HTTP/1.1 200 OK\r\n" + header + "Connection: close\r\n\r\n").c_str());
            if (answer.trickle) {
                trickle(socket, answer.body);
                // The timer closes the connection after the last byte; going on to the disconnect
                // below would end the response before its body.
                return;
            }
            socket->write(answer.body.data(), static_cast<qint64>(answer.body.size()));
        }
        // Closes only once the waiting bytes are written, unlike abort() above.
        socket->disconnectFromHost();
    }

    static void trickle(QTcpSocket* socket, const std::string& body) {
        // The socket owns the timer, so a client that hangs up early ends the trickle when its
        // socket is deleted.
        auto* timer = new QTimer(socket);
        // The body is copied into the lambda, because the sending goes on long after this function
        // has returned. The count of bytes sent lives there too, which is why the lambda is
        // mutable.
        QObject::connect(timer, &QTimer::timeout, socket, [socket, body, sent = std::size_t(0)]() mutable {
            if (sent == body.size()) {
                socket->disconnectFromHost();
                return;
            }
            socket->write(&body[sent++], 1);
        });
        timer->start(100);
    }

    QTcpServer server_;
};

// A fresh Ed25519 key pair per object: publicBase64() goes into the updater's settings and sign()
// into the feed, both in the same base64 variant. Two objects give two unrelated keys.
struct SigningKey {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    SigningKey() {
        // libsodium has to be initialised before keys are made. It returns 1 when that was already
        // done, as for the second key of a test, so only a negative value is a failure.
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(publicKey, secretKey);
    }
    static std::string base64(const unsigned char* bytes, std::size_t length) {
        // The length from libsodium counts the closing NUL: a 64-byte signature needs 88
        // characters and gets 89. The resize below drops the NUL, which would otherwise end up in
        // the feed.
        std::string text(sodium_base64_encoded_len(length, sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(text.data(), text.size(), bytes, length, sodium_base64_VARIANT_ORIGINAL);
        text.resize(text.size() - 1);
        return text;
    }
    std::string publicBase64() const { return base64(publicKey, sizeof publicKey); }
    std::string sign(const std::string& data) const {
        unsigned char signature[crypto_sign_BYTES];
        // The length output may be null, as the whole buffer is used: a detached signature here
        // has the fixed size crypto_sign_BYTES.
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(data.data()),
                             data.size(), secretKey);
        return base64(signature, sizeof signature);
    }
};

// Turns each message into one line of text, so that a test can compare the whole sequence, order
// included.
class RecordingUpdateInterface final : public UpdateUserInterface {
public:
    std::vector<std::string> shown;
    bool agree = true;
    void showNoUpdateAvailable(const std::string& version) override {
        shown.push_back("up to date " + version);
    }
    void showUpdateError(const std::string& description) override {
        shown.push_back("error: " + description);
    }
    void offerUpdate(const FeedRelease& release, std::function<void(bool)> answer) override {
        shown.push_back("offer " + release.displayVersion);
        // Answers within the call, so a test needs no second step to accept or decline.
        answer(agree);
    }
    void showManualInstallation(const FeedRelease& release, const std::string& packagePath) override {
        // Keeps the file name only, since the folder is a temporary one with a different name in
        // each run.
        shown.push_back("install by hand " + release.displayVersion + " from " +
                        QFileInfo(QString::fromStdString(packagePath)).fileName().toStdString());
    }
};

// Notes the path and returns a result chosen by the test. It doesn't read the file; runUserCheck
// does that afterwards.
class RecordingInstaller final : public PackageInstaller {
public:
    std::vector<std::string> installed;
    PackageHandOff answer{PackageHandOff::Outcome::handedOver, "Test Installer"};
    PackageHandOff install(const std::string& path) override {
        installed.push_back(path);
        return answer;
    }
};

// The bytes of a Debian package as far as the updater looks: an ar archive led by "debian-binary".
std::string debianPackage(const std::string& rest) {
    return "!<arch>\ndebian-binary   " + rest;
}

// Builds a feed with two releases: a fixed 0.0.1, older than the 0.1.0 that the tests run as, and
// the one described by the arguments. The older one comes first, so taking the first item would
// fail the tests. Nothing is escaped, so arguments must not contain XML special characters.
std::string feedWith(const std::string& version, const std::string& packageAddress,
                     const std::string& signature, std::size_t length) {
    return R"(<?xml version="1.0"?>
<rss version="2.0" xmlns:wendlo="https://wendlo.quillon.tech/xml-namespaces/update"><channel>
<item><title>Old</title><enclosure url="old.deb" length="3" wendlo:version="0.0.1" wendlo:edSignature="AAAA"/></item>
<item><title>New</title><enclosure url=")" +
           packageAddress + R"(" length=")" + std::to_string(length) + R"(" wendlo:version=")" + version +
           R"(" wendlo:shortVersionString=")" + version + R"(" wendlo:edSignature=")" + signature +
           R"("/></item>
</channel></rss>)";
}

struct UpdaterRun {
    std::vector<std::string> shown;
    std::vector<std::string> installedContents;
    bool finished = false;
};

// Runs one check as if the user had asked for it and returns when it is over, or after ten seconds
// with finished still false. The server must have its answers by then. It runs on the same event
// loop, so it can only respond while that loop is running.
UpdaterRun runUserCheck(LocalHttpServer& server, const SigningKey& key, bool agree = true,
                        PackageHandOff handOff = {PackageHandOff::Outcome::handedOver, "Test Installer"},
                        std::chrono::milliseconds deadline = std::chrono::minutes(1)) {
    testing::qtTestApplication();
    // Deleted with its contents on return, which is why the packages are read into the result
    // before that.
    QTemporaryDir folder;
    auto interface = std::make_shared<RecordingUpdateInterface>();
    interface->agree = agree;
    auto installer = std::make_shared<RecordingInstaller>();
    installer->answer = std::move(handOff);
    // The transfer time-out stays at 5 seconds while the deadline comes from the caller. With 2
    // seconds, as in the test of the limits, the deadline is the first to pass.
    FeedUpdater updater({.feedAddress = server.address("/feed.xml"),
                         .publicKeyBase64 = key.publicBase64(),
                         .currentVersion = "0.1.0",
                         .downloadFolder = folder.filePath("updates").toStdString(),
                         .transferTimeout = std::chrono::seconds(5),
                         .feedDeadline = deadline,
                         .packageDeadline = deadline},
                        std::make_shared<SimulatedUserDefaults>(), interface, installer);
    QEventLoop loop;
    UpdaterRun run;
    bool started = false;
    Subscription subscription = updater.observeCanCheckForUpdates([&](const bool& canCheck) {
        // A value reported while subscribing must not pass for the end of the check, so reports
        // count only once started is set. After that, true means that the check is over.
        if (started && canCheck) {
            run.finished = true;
            loop.quit();
        }
    });
    // Set before the check starts, because the check may finish inside the next call.
    started = true;
    updater.checkForUpdatesOnUserBehalf();
    QTimer::singleShot(10000, &loop,
                       &QEventLoop::quit); // a deadline, not a pause: the loop ends at the result
    // A quit() given before exec() has no effect on it, so a check that is already over must skip
    // the loop or it would wait for the timer.
    if (!run.finished) {
        loop.exec();
    }
    run.shown = interface->shown;
    for (const std::string& path : installer->installed) {
        // The installer gets a file that keeps its .deb ending.
        EXPECT_TRUE(path.ends_with(".deb")) << path;
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // Neither the group nor other users may read the downloaded file.
        EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                  QFileDevice::Permissions());
        run.installedContents.push_back(file.readAll().toStdString());
    }
    return run;
}

// Changes one thing per row from a feed that works, so that the message shown names the check that
// stopped it.
TEST(FeedUpdaterTests, ChecksAgainstALocalFeed) {
    const SigningKey key;
    const SigningKey otherKey;
    const std::string package = debianPackage("the package bytes \x01\x02");
    // The same bytes without the archive's beginning; signed correctly, they can fail only as a
    // package.
    const std::string notAPackage = "the package bytes \x01\x02";
    struct Row {
        const char* name;
        std::function<void(LocalHttpServer&)> serve;
        std::vector<std::string> shown;
        std::vector<std::string> installed;
    };
    const Row rows[] = {
        {"a newer signed release is offered and installed",
         [&](LocalHttpServer& server) {
             server.answers["/feed.xml"] = {
                 feedWith("0.2.0", "/wendlo_0.2.0.deb", key.sign(package), package.size())};
             server.answers["/wendlo_0.2.0.deb"] = {package};
         },
         {"offer 0.2.0"},
         {package}},
        {"only older releases",
         [&](LocalHttpServer& server) {
             // 0.0.9 is below the running 0.1.0. No package is served, as the check should end
             // with the feed.
             server.answers["/feed.xml"] = {feedWith("0.0.9", "/old.deb", key.sign(package), package.size())};
         },
         {"up to date 0.1.0"},
         {}},
        {"a signature by another key",
         [&](LocalHttpServer& server) {
             // The updater trusts key alone, so a valid signature by otherKey has to fail. Length
             // and contents are right.
             server.answers["/feed.xml"] = {
                 feedWith("0.2.0", "/p.deb", otherKey.sign(package), package.size())};
             server.answers["/p.deb"] = {package};
         },
         {"error: the update package's signature does not verify"},
         {}},
        {"a package of another length",
         [&](LocalHttpServer& server) {
             // The feed announces one byte more than is served, while the signature fits the
             // bytes.
             server.answers["/feed.xml"] = {
                 feedWith("0.2.0", "/p.deb", key.sign(package), package.size() + 1)};
             server.answers["/p.deb"] = {package};
         },
         {"error: the update package has the wrong length"},
         {}},
        {"a signed file that is not a Debian package",
         [&](LocalHttpServer& server) {
             // Signature and length both match here, which leaves the look at the contents to
             // refuse the file.
             server.answers["/feed.xml"] = {
                 feedWith("0.2.0", "/p.deb", key.sign(notAPackage), notAPackage.size())};
             server.answers["/p.deb"] = {notAPackage};
         },
         {"error: the update package is not a Debian package"},
         {}},
        {"a newer release for another system only",
         [&](LocalHttpServer& server) {
             // The version is newer, but a .dmg is no release for this system: the user is told
             // that the program is up to date, not shown an error.
             server.answers["/feed.xml"] = {feedWith("0.2.0", "/p.dmg", key.sign(package), package.size())};
             server.answers["/p.dmg"] = {package};
         },
         {"up to date 0.1.0"},
         {}},
        {"a package address leaving https",
         [&](LocalHttpServer& server) {
             // The server itself is on plain http and permitted as the local machine; a feed from
             // there still can't send the updater to plain http elsewhere. No offer comes before
             // the error.
             server.answers["/feed.xml"] = {
                 feedWith("0.2.0", "http://example.com/p.deb", key.sign(package), 0)};
         },
         {"error: the update package address is not https: http://example.com/p.deb"},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new server for each row, so no answer is left over from the row before.
        LocalHttpServer server;
        row.serve(server);
        const UpdaterRun run = runUserCheck(server, key);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.shown, row.shown);
        EXPECT_EQ(run.installedContents, row.installed);
    }
}

// A feed that can't be used must still end the check with exactly one message. Only its beginning
// is compared, since the rest may carry details of the parser or the network.
TEST(FeedUpdaterTests, BrokenFeedsAndConnectionsAreShownAsErrors) {
    const SigningKey key;
    struct Row {
        const char* name;
        LocalHttpServer::Answer feed;
        std::string errorStart;
    };
    const Row rows[] = {
        {"malformed XML", {"<rss><channel><item>"}, "error: the update feed is malformed"},
        {"entity declarations",
         {"<!DOCTYPE r [<!ENTITY a \"aaaa\">]><rss>&a;</rss>"},
         "error: the update feed is malformed"},
        {"a dropped connection", {"", true}, "error: the update feed could not be read"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LocalHttpServer server;
        server.answers["/feed.xml"] = row.feed;
        const UpdaterRun run = runUserCheck(server, key);
        EXPECT_TRUE(run.finished);
        // Stops here on a wrong count, because the next line reads the first entry.
        ASSERT_EQ(run.shown.size(), 1u);
        // rfind with position 0 matches only at the very start, so a result of 0 means that the
        // message begins with the expected text.
        EXPECT_EQ(run.shown[0].rfind(row.errorStart, 0), 0u) << run.shown[0];
    }
}

// Where no package installer is known, the package is shown with the command that installs it; an
// installer that cannot be started is an error. Neither installs anything behind the user's back.
TEST(FeedUpdaterTests, APackageNoInstallerTakesIsShownForInstallingByHand) {
    const SigningKey key;
    const std::string package = debianPackage("bytes");
    const struct {
        PackageHandOff handOff;
        std::vector<std::string> shown;
    } rows[] = {
        {{PackageHandOff::Outcome::noInstallerKnown, {}},
         {"offer 1.0", "install by hand 1.0 from wendlo_1.0_amd64.deb"}},
        {{PackageHandOff::Outcome::failed, "gdebi-gtk could not be started"},
         {"offer 1.0", "error: the package installer could not be started: gdebi-gtk could not be started"}},
    };
    // The user agrees in both rows, so the offer comes first and the second line depends on the
    // installer's answer alone.
    for (const auto& row : rows) {
        LocalHttpServer server;
        server.answers["/feed.xml"] = {
            feedWith("1.0", "/wendlo_1.0_amd64.deb", key.sign(package), package.size())};
        server.answers["/wendlo_1.0_amd64.deb"] = {package};
        const UpdaterRun run = runUserCheck(server, key, /*agree=*/true, row.handOff);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.shown, row.shown);
    }
}

// The caps hold on the bytes received, whatever the header says; every redirect is held to the
// address rule and a redirected package still needs its signature; a body trickled under the idle
// time-out ends at the check's deadline.
TEST(FeedUpdaterTests, TheLimitsHoldAgainstAHostileServer) {
    const SigningKey key;
    const std::string package = debianPackage("the package bytes");
    // One byte over the cap: 1024 * 1024 + 1 is 1048577, and the messages below name 1048576.
    const std::string overTheCap(1024 * 1024 + 1, 'x');
    struct Row {
        const char* name;
        std::function<void(LocalHttpServer&)> serve;
        std::string shown;
    };
    // Length and signature are those of the good package whatever the address, so a row can serve
    // something else there and see it refused.
    const auto feedOf = [&](const std::string& address) {
        return LocalHttpServer::Answer{feedWith("0.2.0", address, key.sign(package), package.size())};
    };
    const Row rows[] = {
        {"a length header over the cap",
         [&](LocalHttpServer& server) {
             // The body has 6 bytes and the header claims 100 million, so the error can only come
             // from the header.
             server.answers["/feed.xml"] = {"<rss/>", false, "", 100'000'000};
         },
         "error: the update feed could not be read: the update feed is larger than 1048576 bytes"},
        {"a body over the cap without a length",
         [&](LocalHttpServer& server) {
             // With no length in the header, the excess shows only by counting the bytes as they
             // arrive.
             server.answers["/feed.xml"] = {overTheCap, false, "", -1};
         },
         "error: the update feed could not be read: the update feed is larger than 1048576 bytes"},
        {"a body over the cap under a smaller length",
         [&](LocalHttpServer& server) {
             // The declared 100 bytes end the body for the client, so it gets a short run of x.
             // That is under the cap but isn't XML, hence the different error.
             server.answers["/feed.xml"] = {overTheCap, false, "", 100};
         },
         "error: the update feed is malformed"},
        {"a feed redirected to plain http elsewhere",
         [&](LocalHttpServer& server) {
             server.answers["/feed.xml"] = {"", false, "http://example.com/feed.xml"};
         },
         "error: the update feed could not be read: the update feed redirects to "
         "http://example.com/feed.xml, "
         "which is neither https nor this machine"},
        {"a package redirected to plain http elsewhere",
         [&](LocalHttpServer& server) {
             // The feed's own address for the package is permitted; the redirect that follows is
             // what breaks the rule.
             server.answers["/feed.xml"] = feedOf("/p.deb");
             server.answers["/p.deb"] = {"", false, "http://example.com/p.deb"};
         },
         "error: the update package could not be downloaded: the update package redirects to "
         "http://example.com/p.deb, which is neither https nor this machine"},
        {"a feed redirected on this machine",
         [&](LocalHttpServer& server) {
             // A complete address, built from the port of this row's server. A redirect within the
             // machine is followed, and the check goes on to the offer.
             server.answers["/feed.xml"] = {"", false, server.address("/moved.xml")};
             server.answers["/moved.xml"] = feedOf("/p.deb");
             server.answers["/p.deb"] = {package};
         },
         "offer 0.2.0"},
        {"a package redirected on this machine to other bytes",
         [&](LocalHttpServer& server) {
             server.answers["/feed.xml"] = feedOf("/p.deb");
             // A relative target, resolved against the address that was asked for.
             server.answers["/p.deb"] = {"", false, "/other.deb"};
             // As long as the real package, so the length check passes. The bytes aren't an
             // archive either, yet the signature is what gets reported: it is checked before the
             // contents.
             server.answers["/other.deb"] = {std::string(package.size(), 'y')};
         },
         "error: the update package's signature does not verify"},
        {"a trickled feed",
         [&](LocalHttpServer& server) {
             // 1000 bytes at one per 100 ms would take 100 seconds. Each gap is far below the
             // 5-second transfer time-out, so only the 2-second deadline can end it.
             server.answers["/feed.xml"] = {std::string(1000, ' '), false, "", std::nullopt, true};
         },
         "error: the update feed could not be read: the update feed did not arrive within 2 seconds"},
        {"a trickled package",
         [&](LocalHttpServer& server) {
             server.answers["/feed.xml"] = feedOf("/p.deb");
             // Longer than the feed announces, but after 2 seconds only about 20 bytes have come,
             // so the deadline decides.
             server.answers["/p.deb"] = {std::string(1000, 'p'), false, "", std::nullopt, true};
         },
         "error: the update package could not be downloaded: the update package did not arrive within 2 "
         "seconds"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LocalHttpServer server;
        row.serve(server);
        const UpdaterRun run =
            runUserCheck(server, key, true, {PackageHandOff::Outcome::handedOver, "Test Installer"},
                         std::chrono::seconds(2));
        EXPECT_TRUE(run.finished); // "Check for Updates…" is available again
        // One message also shows that no offer went before a package error: the package is fetched
        // and checked before the user is asked.
        ASSERT_EQ(run.shown.size(), 1u);
        EXPECT_EQ(run.shown[0].substr(0, row.shown.size()), row.shown) << run.shown[0];
    }
}

// The package is valid and served, so the user's answer is the one thing that keeps the installer
// from being called.
TEST(FeedUpdaterTests, ADeclinedOfferInstallsNothing) {
    const SigningKey key;
    const std::string package = debianPackage("bytes");
    LocalHttpServer server;
    server.answers["/feed.xml"] = {feedWith("1.0", "/p.deb", key.sign(package), package.size())};
    server.answers["/p.deb"] = {package};
    const UpdaterRun run = runUserCheck(server, key, /*agree=*/false);
    EXPECT_EQ(run.shown, std::vector<std::string>{"offer 1.0"});
    EXPECT_TRUE(run.installedContents.empty());
}

TEST(FeedUpdaterTests, OnlyHttpsOrThisMachineMayServeUpdates) {
    EXPECT_TRUE(isPermittedUpdateAddress("https://wendlo.quillon.tech/appcast.xml"));
    // Plain http is accepted for the loopback addresses of IPv4 and IPv6, with or without a port.
    // A file address is refused though it is local too.
    EXPECT_TRUE(isPermittedUpdateAddress("http://127.0.0.1:8080/feed.xml"));
    EXPECT_TRUE(isPermittedUpdateAddress("http://[::1]/feed.xml"));
    EXPECT_FALSE(isPermittedUpdateAddress("http://wendlo.quillon.tech/appcast.xml"));
    EXPECT_FALSE(isPermittedUpdateAddress("file:///tmp/feed.xml"));
    EXPECT_FALSE(isPermittedUpdateAddress(""));
}

TEST(ReleaseVersionTests, ComparesNumberByNumber) {
    // Reads the optional without a check, so it may be given only text that parses.
    const auto version = [](const char* text) { return *ReleaseVersion::parse(text); };
    // As text "1.10" would sort before "1.9"; compared as numbers, 10 is above 9. In the next line
    // a missing part counts as zero.
    EXPECT_LT(version("1.9"), version("1.10"));
    EXPECT_EQ(version("1.2"), version("1.2.0"));
    EXPECT_LT(version("0.1.0"), version("0.1.1"));
    // Empty parts, letters and signs are refused, and so is the last entry, whose nine parts would
    // each be valid alone.
    for (const char* bad : {"", "1.", ".1", "1..2", "1.2b", "-1", "1.2.3.4.5.6.7.8.9"}) {
        EXPECT_FALSE(ReleaseVersion::parse(bad).has_value()) << bad;
    }
}

// An updater whose state the test sets by hand. reportsAtOnce switches between one that tells a
// new observer its current value and one that stays silent until the next change.
class ScriptedUpdater final : public Updater {
public:
    ObservableValue<bool> flag{false};
    bool reportsAtOnce = false;
    bool automatic = true;
    int checks = 0;
    bool canCheckForUpdates() const override { return flag.get(); }
    Subscription observeCanCheckForUpdates(std::function<void(const bool&)> observer) override {
        if (reportsAtOnce) {
            // Called before the observer is moved into the subscription, since it would be empty
            // afterwards.
            observer(flag.get());
        }
        return flag.observe(std::move(observer));
    }
    bool automaticallyChecksForUpdates() const override { return automatic; }
    void setAutomaticallyChecksForUpdates(bool enabled) override { automatic = enabled; }
    void checkForUpdatesOnUserBehalf() override { ++checks; }
};

TEST(StandardSoftwareUpdateServiceTests, MirrorsTheUpdaterAndLogsEachRequest) {
    // In place before the service is created, because the message about the start is expected in
    // the log as well.
    auto recording = std::make_shared<RecordingLogSink>();
    ScopedLogSink scoped(recording);
    auto updater = std::make_shared<ScriptedUpdater>();
    auto service = StandardSoftwareUpdateService::create(updater);
    EXPECT_FALSE(service->canCheckForUpdates()); // nothing reported yet
    int changes = 0;
    Subscription observation = service->observeCanCheckForUpdates([&](const bool&) { ++changes; });
    updater->flag.set(true);
    EXPECT_TRUE(service->canCheckForUpdates());
    // The updater tells its observers true a second time, but the service passes on real changes
    // only. Of the three values sent, true, true and false, two are counted below.
    updater->flag.setAndAlwaysNotify(true); // an equal value is stored without telling
    updater->flag.set(false);
    EXPECT_FALSE(service->canCheckForUpdates());
    EXPECT_EQ(changes, 2);

    service->setAutomaticallyChecksForUpdates(false);
    // The same value again is logged again, which makes the count 2: the log follows requests, not
    // changes.
    service->setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(service->automaticallyChecksForUpdates());
    EXPECT_EQ(recording->count("Automatic update checks set to false."), 2u);
    service->checkForUpdates();
    EXPECT_EQ(updater->checks, 1);
    EXPECT_TRUE(recording->contains(LogCategory::softwareUpdates, LogLevel::info,
                                    "User-initiated update check requested."));
    EXPECT_TRUE(
        recording->contains(LogCategory::softwareUpdates, LogLevel::info, "software updater started"));

    auto reportingUpdater = std::make_shared<ScriptedUpdater>();
    reportingUpdater->reportsAtOnce = true;
    // Set without a notification, so no later change brings the value to the service. It has to be
    // true as soon as the service is created.
    reportingUpdater->flag.setWithoutNotifying(true);
    EXPECT_TRUE(StandardSoftwareUpdateService::create(reportingUpdater)->canCheckForUpdates());
}

} // namespace
} // namespace wendlo
