/*
 * Turns the text of a release feed into a list of releases and picks the one to offer. One forward
 * pass over the XML hands each enclosure found inside an item to a helper that answers nothing for
 * an entry it cannot use, so a bad entry costs only itself, while malformed XML or a document type
 * fails the whole parse. The choice is then made on that list by version alone. Signatures are
 * only carried along here, not verified.
 */
#include "app/updates/UpdateFeed.h"

#include "app/updates/DebianPackage.h"

#include <QUrl>
#include <QXmlStreamReader>

namespace wendlo {
namespace {

// Matched as text against the namespace an attribute is bound to, so the feed may use another
// prefix than wendlo; it is never fetched.
constexpr auto updateNamespace = "https://wendlo.quillon.tech/xml-namespaces/update";

// A feed may list a release's package for other systems too; only a Debian package is ours.
bool isDebianPackageEnclosure(const QXmlStreamAttributes& attributes) {
    // Either sign is enough. Only the path of the address is looked at, so "/a.deb?x=1" still
    // counts.
    return attributes.value("type") ==
               QLatin1String(debianPackageMimeType.data(), debianPackageMimeType.size()) ||
           QUrl(attributes.value("url").toString()).path().endsWith(u".deb");
}

std::optional<FeedRelease> releaseFromEnclosure(const QXmlStreamAttributes& attributes) {
    const QString address = attributes.value("url").toString();
    const auto version =
        ReleaseVersion::parse(attributes.value(updateNamespace, "version").toString().toStdString());
    const QString signature = attributes.value(updateNamespace, "edSignature").toString();
    if (address.isEmpty() || !version || signature.isEmpty() || !isDebianPackageEnclosure(attributes)) {
        return std::nullopt;
    }
    // A missing or non-numeric length does not cost the release its place: it is kept with length
    // 0.
    bool lengthIsNumber = false;
    const qulonglong length = attributes.value("length").toULongLong(&lengthIsNumber);
    const QString shortVersion = attributes.value(updateNamespace, "shortVersionString").toString();
    return FeedRelease{*version, shortVersion.isEmpty() ? version->text() : shortVersion.toStdString(),
                       address.toStdString(), lengthIsNumber ? length : 0, signature.toStdString()};
}

} // namespace

Expected<std::vector<FeedRelease>> parseUpdateFeed(const std::string& document) {
    std::vector<FeedRelease> releases;
    QXmlStreamReader reader(QByteArray::fromStdString(document));
    bool insideItem = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            // Entity declarations are the one way a small document becomes a huge one; feeds have none.
            return Failure("the feed declares a document type");
        }
        if (token == QXmlStreamReader::StartElement) {
            if (reader.name() == u"item") {
                insideItem = true;
            } else if (insideItem && reader.name() == u"enclosure") {
                if (auto release = releaseFromEnclosure(reader.attributes())) {
                    releases.push_back(std::move(*release));
                }
            }
        } else if (token == QXmlStreamReader::EndElement && reader.name() == u"item") {
            insideItem = false;
        }
    }
    // The reader also reports its end on an error, so the loop stops there and the releases
    // gathered before it are discarded.
    if (reader.hasError()) {
        return Failure(reader.errorString().toStdString() + " at line " +
                       std::to_string(reader.lineNumber()));
    }
    return releases;
}

std::optional<FeedRelease> newestReleaseAfter(const std::vector<FeedRelease>& releases,
                                              const ReleaseVersion& current) {
    std::optional<FeedRelease> newest;
    for (const FeedRelease& release : releases) {
        // Both comparisons are strict: the current version is never offered, and of two equal
        // versions the earlier in the feed stays. With current 2 and releases 3, 5, 4, the answer
        // goes from 3 to 5 and remains there.
        if (current < release.version && (!newest || newest->version < release.version)) {
            newest = release;
        }
    }
    return newest;
}

} // namespace wendlo
