#pragma once

#include "app/updates/ReleaseVersion.h"
#include "platform/Expected.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wendlo {

// One release a feed offers: its version, where its package is, how long the package is, and the
// package's Ed25519 signature.
struct FeedRelease {
    ReleaseVersion version;
    std::string displayVersion; // what the user is shown; the version's text when the feed gives none
    std::string packageAddress;
    std::uint64_t packageLength = 0;
    std::string signatureBase64;
};

// The releases of an RSS feed of the appcast kind: each <item> with one <enclosure> carrying
// url, length and the attributes wendlo:version, wendlo:shortVersionString and
// wendlo:edSignature of the namespace "https://wendlo.quillon.tech/xml-namespaces/update".
// Only Debian packages count: an enclosure of the type "application/vnd.debian.binary-package" or whose
// address ends in ".deb". Items lacking any of url, version or signature are skipped; a document that is not
// well-formed XML, or that declares a document type, fails with what is wrong and where.
Expected<std::vector<FeedRelease>> parseUpdateFeed(const std::string& document);

// The newest release strictly newer than `current`, if any.
std::optional<FeedRelease> newestReleaseAfter(const std::vector<FeedRelease>& releases,
                                              const ReleaseVersion& current);

} // namespace wendlo
