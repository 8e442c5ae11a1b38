#include "core/containers/ClosestNames.h"

#include <algorithm>
#include <cctype>

namespace slidekit::core {

namespace {

// Levenshtein distance; with `foldCase` letters that differ only in case are equal.
std::size_t Edits(std::string_view a, std::string_view b, bool foldCase) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            unsigned char x = a[i - 1], y = b[j - 1];
            if (foldCase) x = static_cast<unsigned char>(std::tolower(x)), y = static_cast<unsigned char>(std::tolower(y));
            std::size_t next = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x == y ? 0 : 1)});
            diagonal = row[j];
            row[j] = next;
        }
    }
    return row[b.size()];
}

}  // namespace

std::vector<std::string> ClosestNames(std::string_view asked, const std::vector<std::string>& candidates,
                                      std::size_t most) {
    // A third of the name's letters may be wrong, at least two, so short names do
    // not match everything; letter case is free, but the same case ranks first.
    const std::size_t limit = std::max<std::size_t>(2, asked.size() / 3);
    struct Near {
        std::size_t edits, exactEdits;
        const std::string* name;
    };
    std::vector<Near> near;
    for (const std::string& name : candidates) {
        std::size_t edits = Edits(asked, name, true);
        if (edits <= limit && name != asked) near.push_back({edits, Edits(asked, name, false), &name});
    }
    std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) {
        return a.edits != b.edits ? a.edits < b.edits : a.exactEdits < b.exactEdits;
    });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < near.size() && names.size() < most; ++i) names.push_back(*near[i].name);
    return names;
}

std::string ClosestNamesText(std::string_view asked, const std::vector<std::string>& candidates) {
    std::vector<std::string> names = ClosestNames(asked, candidates);
    if (names.empty()) return "";
    std::string text = " (closest: ";
    for (std::size_t i = 0; i < names.size(); ++i) text += (i ? ", '" : "'") + names[i] + "'";
    return text + ")";
}

}  // namespace slidekit::core
