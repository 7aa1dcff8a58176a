#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace wendlo {

// How launcher folding treats one code point on its own, computed with ICU the first time the code
// point is met and kept for the life of the process.
//
// A code point is simple when it folds to nothing at all (a mark, a variation selector), or when it
// and everything it folds to stand alone: each is a user-perceived character of its own among other
// such code points (grapheme break property Other, Control or LF), none combines with a neighbour
// under canonical composition or reordering (combining class 0, NFC quick check yes), and the fold is
// at most four code points. Text made only of simple code points folds to the concatenation of their
// folds, so it needs no normalisation and no segmentation; that covers most text in Latin, Greek and
// Cyrillic scripts with precomposed or combining accents, kana, Han and lone emoji.
struct CodePointFold {
    bool isComputed = false;
    bool isSimple = false;
    std::uint8_t count = 0;
    std::array<std::uint32_t, 4> codePoints{};
};

class CodePointFoldTable {
public:
    static CodePointFoldTable& shared();

    // Inline, for the one look-up per code point of folding; the first look-up of a code point (or of
    // its page) goes out of line to compute it.
    const CodePointFold& fold(std::uint32_t codePoint) {
        if (codePoint < 0x110000) {
            if (const Page* page = pages_[codePoint / pageSize].get()) {
                const CodePointFold& entry = (*page)[codePoint % pageSize];
                if (entry.isComputed) {
                    return entry;
                }
            }
        }
        return computeFold(codePoint);
    }

private:
    const CodePointFold& computeFold(std::uint32_t codePoint);
    static constexpr std::uint32_t pageSize = 256;
    using Page = std::array<CodePointFold, pageSize>;

    static CodePointFold compute(std::uint32_t codePoint);

    std::vector<std::unique_ptr<Page>> pages_ = std::vector<std::unique_ptr<Page>>(0x110000 / pageSize);
};

} // namespace wendlo
