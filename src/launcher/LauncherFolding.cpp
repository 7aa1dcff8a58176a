/*
 * Folds text so that case and accents no longer matter: "É" becomes "é", is decomposed into "e"
 * and an acute accent, and loses the accent.
 */
#include "launcher/LauncherFolding.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

namespace wendlo {

icu::UnicodeString foldCaseAndDiacritics(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* decomposition = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* composition = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString folded = text;
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    // Without the normalisers, the text is still case-folded but keeps its marks.
    if (U_FAILURE(status)) {
        return folded;
    }
    const icu::UnicodeString decomposed = decomposition->normalize(folded, status);
    icu::UnicodeString withoutMarks;
    for (int32_t index = 0; index < decomposed.length();) {
        const UChar32 codePoint = decomposed.char32At(index);
        if (u_charType(codePoint) != U_NON_SPACING_MARK) {
            withoutMarks.append(codePoint);
        }
        index += U16_LENGTH(codePoint);
    }
    // Recomposing rejoins what decomposition split without marks, such as Hangul syllables.
    icu::UnicodeString composed = composition->normalize(withoutMarks, status);
    return U_FAILURE(status) ? withoutMarks : composed;
}

} // namespace wendlo
