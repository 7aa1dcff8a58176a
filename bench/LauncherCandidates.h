/*
 * Draws test strings for the launcher benchmarks from two fixed vocabularies, one of application
 * names and one of title words. Window candidates pair a random name with a title of random words,
 * application names walk the name list and add a word once it is used up, and the mixed list joins
 * both and shuffles them. Each of these builders seeds its own generator, so no call influences a
 * later one. The vocabularies are the only shared data, built on first use and read-only from then
 * on. Changing their size or order, or the order of the draws, changes the candidates and makes
 * new figures incomparable with earlier ones.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace wendlo::bench {

// Made-up but realistic launcher candidates: application names and window titles as a desktop shows
// them, in Latin script with and without accents, Cyrillic, Greek, Japanese, Chinese and with the odd
// emoji. The same seed always gives the same candidates, so that figures can be compared between runs.
struct WindowCandidate {
    std::string applicationName;
    std::string windowTitle;
};

// The list is built on the first call and handed out by reference afterwards. Its order matters as
// well as its content: makeApplicationNames copies the 57 entries in this order before it makes
// any variant.
inline const std::vector<std::string>& applicationNames() {
    static const std::vector<std::string> names = {"Safari",
                                                   "Mail",
                                                   "Calendar",
                                                   "Notes",
                                                   "Reminders",
                                                   "Terminal",
                                                   "Xcode",
                                                   "Visual Studio Code",
                                                   "Microsoft Word",
                                                   "Microsoft Excel",
                                                   "Adobe Photoshop 2025",
                                                   "Figma",
                                                   "Slack",
                                                   "Zoom",
                                                   "Firefox",
                                                   "Google Chrome",
                                                   "Spotify",
                                                   "Music",
                                                   "Preview",
                                                   "Finder",
                                                   "System Settings",
                                                   "Activity Monitor",
                                                   "Réglages Système",
                                                   "Aperçu",
                                                   "Übersicht",
                                                   "Nachrichten",
                                                   "Karten",
                                                   "Música",
                                                   "Fotografías",
                                                   "Pokémon Café",
                                                   "Résumé Builder",
                                                   "Ångström Lab",
                                                   "Zoë's Journal",
                                                   "Crème Brûlée Timer",
                                                   "Калькулятор",
                                                   "Терминал",
                                                   "Почта",
                                                   "Календарь",
                                                   "メモ",
                                                   "カレンダー",
                                                   "写真",
                                                   "地图",
                                                   "计算器",
                                                   "备忘录",
                                                   "Σημειώσεις",
                                                   "Ημερολόγιο",
                                                   "Çalışma Alanı",
                                                   "Łódź Transit",
                                                   "Hải Phòng Maps",
                                                   "Dictionary",
                                                   "Keynote",
                                                   "Pages",
                                                   "Numbers",
                                                   "TextEdit",
                                                   "Console",
                                                   "Disk Utility",
                                                   "Font Book"};
    return names;
}

// Holds 61 entries, among them bare punctuation and emoji, so a title may contain words without a
// single letter. Entries are picked with equal chance.
inline const std::vector<std::string>& titleWords() {
    static const std::vector<std::string> words = {
        "Start",        "Page",    "Inbox",    "Draft",     "Report",   "Quarterly",
        "Budget",       "2025",    "main.cpp", "README.md", "Pull",     "Request",
        "#4711",        "Meeting", "Notes",    "Project",   "Plan",     "Invoice",
        "Roadmap",      "Design",  "Review",   "Untitled",  "Document", "Spreadsheet",
        "Presentation", "wendlo",  "src",      "launcher",  "Café",     "Menü",
        "Über",         "uns",     "Résumé",   "Niño",      "Señal",    "Façade",
        "Déjà",         "vu",      "naïve",    "Straße",    "Документ", "Отчёт",
        "Привет",       "мир",     "会議資料", "東京",      "議事録",   "报告",
        "项目",         "Σχέδιο",  "Αναφορά",  "🎉",         "Party",    "✈️",
        "Trip",         "—",       "-",        "|",         "(1,234)",  "mail@example.com",
        "GitHub"};
    return words;
}

// Takes the generator by reference, so that each title continues the random sequence where the
// last one stopped. Passed by value, it would give every title the same words.
inline std::string makeTitle(std::mt19937& random) {
    const auto& words = titleWords();
    // Both bounds of the distribution are inclusive, hence the minus one: the 61 words are indexed
    // 0 to 60. The list must not be empty, or the upper bound would wrap round.
    std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
    std::uniform_int_distribution<int> length(1, 6);
    std::string title;
    // The length is drawn once, before the first word. It is at least 1, so a title is never
    // empty, and the same word may be drawn more than once.
    for (int count = length(random); count > 0; --count) {
        if (!title.empty()) {
            title += ' ';
        }
        title += words[pick(random)];
    }
    return title;
}

inline std::vector<WindowCandidate> makeWindowCandidates(std::size_t count, unsigned seed = 4711) {
    std::mt19937 random(seed);
    const auto& names = applicationNames();
    std::uniform_int_distribution<std::size_t> pick(0, names.size() - 1);
    std::vector<WindowCandidate> candidates;
    candidates.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        // The braces fix the order of evaluation: the name is drawn first, then the title's length
        // and words. Arguments in ordinary parentheses could be evaluated in either order, and the
        // same seed could then give other candidates.
        candidates.push_back({names[pick(random)], makeTitle(random)});
    }
    return candidates;
}

// Installed application names: the known ones, then made-up variants of them, all distinct enough.
inline std::vector<std::string> makeApplicationNames(std::size_t count, unsigned seed = 2025) {
    std::mt19937 random(seed);
    const auto& names = applicationNames();
    const auto& words = titleWords();
    std::uniform_int_distribution<std::size_t> pickWord(0, words.size() - 1);
    std::vector<std::string> result;
    result.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        const std::string& base = names[index % names.size()];
        // No word is drawn until the plain names run out. With 57 names, index 56 is the last
        // plain one, index 57 is the first name again with a random word, and index 60 is the
        // fourth name with a word. Nothing checks for repeats: among 2,000 names each base gets
        // about 34 words out of 61, so equal results can occur.
        result.push_back(index < names.size() ? base : base + " " + words[pickWord(random)]);
    }
    return result;
}

// A mix of both kinds, as the two launcher modes search them: window candidates ("application
// title") four to one against application names.
inline std::vector<std::string> makeMixedCandidates(std::size_t count) {
    // Taking the fifth away from the whole, instead of computing four fifths, keeps the total
    // exact when the count does not divide. 10,000 gives 8,000 windows and 2,000 names, 7 gives 6
    // and 1, and a count below 5 gives windows only.
    const auto windows = makeWindowCandidates(count - count / 5);
    auto mixed = makeApplicationNames(count / 5);
    for (const WindowCandidate& window : windows) {
        mixed.push_back(window.applicationName + " " + window.windowTitle);
    }
    // Without the shuffle all application names would stand in front of all windows, and the short
    // texts would be scored in one run. The fixed seed keeps the order the same for the same
    // count.
    std::shuffle(mixed.begin(), mixed.end(), std::mt19937(99));
    return mixed;
}

} // namespace wendlo::bench
