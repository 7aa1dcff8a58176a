/*
 * Composes the bug report from a fixed template and an environment block read afresh for each
 * request. `environmentReport` gathers the version, system, hardware and grants, passing system
 * text through UTF-8 repair. The clipboard copy takes that block alone, while the mail link and
 * the plain text put the template in front of it. The link alone is percent-encoded and requires a
 * usable address.
 */
#include "app/diagnostics/BugReportComposer.h"

#include <algorithm>
#include <array>
#include <unicode/unistr.h>

namespace wendlo {
namespace {

constexpr std::string_view mailSubject = "Wendlo bug report";
constexpr std::string_view emDash = "\u2014";

// The rule is 40 characters of three UTF-8 bytes each, 120 bytes in all, which grow to 360
// characters in the mail link. It ends with a newline so that the environment block starts on its
// own line.
std::string bodyTemplate() {
    std::string rule;
    for (int index = 0; index < 40; ++index) {
        rule += "\u2500";
    }
    return "Describe what happened, and what you expected instead:\n"
           "\n"
           "\n"
           "Steps to reproduce:\n"
           "1.\n"
           "\n" +
           rule + "\n";
}

// A missing key and a value that gives no string both end as the em dash, so the version line
// keeps its shape.
std::string versionComponent(const Bundle& bundle, std::string_view key) {
    if (const auto value = bundle.objectForInfoDictionaryKey(key)) {
        if (const CFString* text = value->stringValue()) {
            return std::string(*text);
        }
    }
    return std::string(emDash);
}

// Text that cannot be decoded as UTF-8 has its bad sequences replaced, as a report must stay text.
std::string validUtf8(const std::string& bytes) {
    std::string result;
    // Goes through UTF-16 and back; ICU puts U+FFFD in place of each bad sequence, while valid
    // text comes back unchanged.
    icu::UnicodeString::fromUTF8(bytes).toUTF8String(result);
    return result;
}

// The address becomes the link's path unencoded, so it may hold only what an address needs and
// nothing that would start a query or fragment or end the link.
bool isUsableMailAddress(const std::string& address) {
    const auto at = address.find('@');
    // The first '@' needs a character on each side: "a@b" passes, "@b" and "a@" do not. The test
    // for npos comes before the arithmetic on `at`.
    if (address.empty() || at == std::string::npos || at == 0 || at + 1 == address.size()) {
        return false;
    }
    return std::all_of(address.begin(), address.end(), [](char character) {
        // Plain ASCII ranges, so the locale has no say and bytes above 0x7F are refused. '?', '&',
        // '#' and '%' are refused too.
        const bool letterOrDigit = (character >= 'a' && character <= 'z') ||
                                   (character >= 'A' && character <= 'Z') ||
                                   (character >= '0' && character <= '9');
        return letterOrDigit || std::string_view(".-_+@").find(character) != std::string_view::npos;
    });
}

} // namespace

// Works byte by byte, so a character of several bytes becomes several escapes: an em dash (E2 80
// 94) gives "%E2%80%94". A space gives "%20", not "+", which mail programs would show as a plus
// sign.
std::string percentEncodedQueryValue(const std::string& text) {
    static constexpr std::array<char, 16> hexadecimal{'0', '1', '2', '3', '4', '5', '6', '7',
                                                      '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    std::string encoded;
    // The worst case is three characters for each byte, so the string does not grow again in the
    // loop.
    encoded.reserve(text.size() * 3);
    for (const char character : text) {
        // Where `char` is signed, 0xE2 would be negative and the shift below would index outside
        // the table.
        const auto byte = static_cast<unsigned char>(character);
        const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            encoded += character;
        } else {
            encoded += '%';
            // High half first, then low: a newline, 0x0A, picks entries 0 and 10 and becomes
            // "%0A".
            encoded += hexadecimal[byte >> 4];
            encoded += hexadecimal[byte & 0x0F];
        }
    }
    return encoded;
}

BugReportComposer::BugReportComposer(std::shared_ptr<PermissionStatusProviding> permissionStatusProviding,
                                     std::shared_ptr<Pasteboard> pasteboard,
                                     std::shared_ptr<const SystemInformation> systemInformation,
                                     std::shared_ptr<const Bundle> mainBundle,
                                     std::string bugReportRecipientAddress, const DesktopWording& wording)
    : permissionStatusProviding_(std::move(permissionStatusProviding)), pasteboard_(std::move(pasteboard)),
      systemInformation_(std::move(systemInformation)), mainBundle_(std::move(mainBundle)),
      bugReportRecipientAddress_(std::move(bugReportRecipientAddress)), wording_(wording) {}

// The two parts fall back separately: version 1.4 with no build gives "1.4 (—)".
std::string BugReportComposer::applicationVersionString(const Bundle& mainBundle) {
    return versionComponent(mainBundle, "CFBundleShortVersionString") + " (" +
           versionComponent(mainBundle, "CFBundleVersion") + ")";
}

std::string BugReportComposer::hardwareModelIdentifier(const SystemInformation& systemInformation) {
    const auto model = systemInformation.hardwareModel();
    if (!model || model->empty()) {
        return "?";
    }
    // Cuts at the first NUL, as a model read from a fixed-size buffer may carry padding: "AB\0\0"
    // gives "AB". Without a NUL, `find` answers npos and the whole string is kept.
    return validUtf8(model->substr(0, model->find('\0')));
}

std::string BugReportComposer::permissionReportLines() const {
    std::string lines;
    for (const PermissionCapability capability :
         {PermissionCapability::accessibility, PermissionCapability::screenRecording}) {
        // The newline goes before each line but the first, so the result has no trailing one;
        // `environmentReport` relies on this when it appends its own lines.
        if (!lines.empty()) {
            lines += '\n';
        }
        // Any status other than granted reads as "not granted".
        const bool granted = permissionStatusProviding_->status(capability) == PermissionGrantStatus::granted;
        const DesktopText name = capability == PermissionCapability::accessibility
                                     ? DesktopText::accessibilityName
                                     : DesktopText::screenRecordingName;
        lines += std::string(wording_.text(name)) + ": " + (granted ? "granted" : "not granted");
    }
    return lines;
}

// Nothing is inserted between the system label and the version, so padding that lines up the
// column belongs to the label's text. Each desktop line brings its own leading newline, and with
// no such lines the report simply ends after the grants.
std::string BugReportComposer::environmentReport() const {
    std::string report = "Environment (no personal information):\n"
                         "App:      Wendlo " +
                         applicationVersionString(*mainBundle_) + "\n" +
                         std::string(wording_.text(DesktopText::diagnosticsSystemLabel)) +
                         validUtf8(systemInformation_->operatingSystemVersionString()) + "\n" +
                         "Hardware: " + hardwareModelIdentifier(*systemInformation_) + "\n" +
                         permissionReportLines();
    for (const std::string& line : systemInformation_->desktopReportLines()) {
        report += "\n" + validUtf8(line);
    }
    return report;
}

void BugReportComposer::copyDiagnosticsToPasteboard() {
    pasteboard_->clearContents();
    pasteboard_->setString(environmentReport());
    log_.info("diagnostics copied to clipboard");
}

std::optional<std::string> BugReportComposer::bugReportMailURL() const {
    if (!isUsableMailAddress(bugReportRecipientAddress_)) {
        log_.error("Failed to compose the bug report mailto URL.");
        return std::nullopt;
    }
    // The address goes in as it is, which is why it was checked first. Subject and body are
    // encoded separately, leaving '?', '=' and '&' here as the only separators.
    return "mailto:" + bugReportRecipientAddress_ +
           "?subject=" + percentEncodedQueryValue(std::string(mailSubject)) +
           "&body=" + percentEncodedQueryValue(bodyTemplate() + environmentReport());
}

// Does not check the address, so there is still text to copy when `bugReportMailURL` answers
// nothing.
std::string BugReportComposer::bugReportText() const {
    return "To: " + bugReportRecipientAddress_ + "\nSubject: " + std::string(mailSubject) + "\n\n" +
           bodyTemplate() + environmentReport();
}

} // namespace wendlo
