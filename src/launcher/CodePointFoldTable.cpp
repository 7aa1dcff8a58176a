#include "launcher/CodePointFoldTable.h"

#include "launcher/LauncherFolding.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

namespace wendlo {

namespace {

bool standsAlone(UChar32 codePoint) {
    const auto breakProperty = u_getIntPropertyValue(codePoint, UCHAR_GRAPHEME_CLUSTER_BREAK);
    return (breakProperty == U_GCB_OTHER || breakProperty == U_GCB_CONTROL || breakProperty == U_GCB_LF) &&
           !u_hasBinaryProperty(codePoint, UCHAR_EXTENDED_PICTOGRAPHIC);
}

bool composesWithNothing(UChar32 codePoint) {
    return u_getCombiningClass(codePoint) == 0 &&
           u_getIntPropertyValue(codePoint, UCHAR_NFC_QUICK_CHECK) == UNORM_YES;
}

} // namespace

CodePointFoldTable& CodePointFoldTable::shared() {
    static CodePointFoldTable table;
    return table;
}

const CodePointFold& CodePointFoldTable::fold(std::uint32_t codePoint) {
    static const CodePointFold outOfRange{true, false, 0, {}};
    if (codePoint >= 0x110000) {
        return outOfRange;
    }
    std::unique_ptr<Page>& page = pages_[codePoint / pageSize];
    if (!page) {
        page = std::make_unique<Page>();
    }
    CodePointFold& entry = (*page)[codePoint % pageSize];
    if (!entry.isComputed) {
        entry = compute(codePoint);
    }
    return entry;
}

CodePointFold CodePointFoldTable::compute(std::uint32_t codePoint) {
    CodePointFold result;
    result.isComputed = true;
    if (!standsAlone(UChar32(codePoint))) {
        return result;
    }
    icu::UnicodeString text;
    text.append(UChar32(codePoint));
    const icu::UnicodeString folded = foldCaseAndDiacritics(text);
    for (int32_t index = 0; index < folded.length(); index = folded.moveIndex32(index, 1)) {
        const UChar32 foldedCodePoint = folded.char32At(index);
        if (result.count == result.codePoints.size() || !standsAlone(foldedCodePoint) ||
            !composesWithNothing(foldedCodePoint)) {
            return result;
        }
        result.codePoints[result.count++] = std::uint32_t(foldedCodePoint);
    }
    result.isSimple = true;
    return result;
}

} // namespace wendlo
