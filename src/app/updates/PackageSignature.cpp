/*
 * Checks a detached Ed25519 signature with libsodium. Signature and key are decoded from base64
 * first, and a failure at any step counts as not verified.
 */
#include "app/updates/PackageSignature.h"

#include <optional>
#include <sodium.h>
#include <vector>

namespace wendlo {
namespace {

std::optional<std::vector<unsigned char>> decodedBase64(std::string_view text, std::size_t expectedLength) {
    std::vector<unsigned char> bytes(expectedLength);
    std::size_t length = 0;
    // Whitespace is skipped. Too much data makes the decoder fail, and too little is caught by the
    // length test, which matters because verification reads fixed sizes from both buffers.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), " \n\r\t", &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length != expectedLength) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

bool verifyPackageSignature(std::string_view package, std::string_view signatureBase64,
                            std::string_view publicKeyBase64) {
    // A repeated call returns 1, so only negative results mean failure.
    if (sodium_init() < 0) {
        return false;
    }
    const auto signature = decodedBase64(signatureBase64, crypto_sign_BYTES);
    const auto key = decodedBase64(publicKeyBase64, crypto_sign_PUBLICKEYBYTES);
    if (!signature || !key) {
        return false;
    }
    return crypto_sign_verify_detached(signature->data(),
                                       reinterpret_cast<const unsigned char*>(package.data()), package.size(),
                                       key->data()) == 0;
}

} // namespace wendlo
