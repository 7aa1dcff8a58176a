#pragma once

#include <string>
#include <string_view>

namespace wendlo {

// The Ed25519 key that signs Wendlo's release packages (its public half, base64). Only packages
// whose signature verifies against it are ever offered.
inline constexpr std::string_view wendloReleasePublicKey = "7v42IxOdvthi40xQp72hD0ep5PKgvbcw8G5Db72AV6s=";

// Whether `signatureBase64` is a valid Ed25519 signature of `package` by `publicKeyBase64`.
// Malformed keys or signatures simply do not verify.
bool verifyPackageSignature(std::string_view package, std::string_view signatureBase64,
                            std::string_view publicKeyBase64);

} // namespace wendlo
