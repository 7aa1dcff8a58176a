#include "launcher/CodePointFoldTable.h"

#include "launcher/LauncherFolding.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

namespace wendlo {

namespace {

// A pictographic code point of break property Other joins a neighbour only through a zero-width
// joiner or an extending mark after it, neither of which stands alone, so between code points that
// all stand alone every boundary is a break.
bool standsAlone(UChar32 codePoint) {
    const auto breakProperty = u_getIntPropertyValue(codePoint, UCHAR_GRAPHEME_CLUSTER_BREAK);
    return breakProperty == U_GCB_OTHER || breakProperty == U_GCB_CONTROL || breakProperty == U_GCB_LF;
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

const CodePointFold& CodePointFoldTable::computeFold(std::uint32_t codePoint) {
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
    icu::UnicodeString text;
    text.append(UChar32(codePoint));
    const icu::UnicodeString folded = foldCaseAndDiacritics(text);
    // A code point that folds to nothing (a nonspacing mark, a variation selector) is dropped before
    // the text is segmented, and everything it decomposes to is a mark that is dropped as well, so
    // it leaves its neighbours as they were: simple, whatever it would have joined.
    if (folded.isEmpty()) {
        result.isSimple = true;
        return result;
    }
    if (!standsAlone(UChar32(codePoint))) {
        return result;
    }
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
