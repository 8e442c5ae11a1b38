/*
 * Builds the store address for this application and orders version texts. Versions pass through
 * trimming, splitting into digit strings and a comparison by length and then by digits, so no
 * component is ever converted to an integer and long ones cannot overflow. A text that fails to
 * split makes the whole comparison return none instead of an order.
 */
#include "services/StorePage.h"

#include <cctype>
#include <vector>

#include "platform/ApplicationInfo.h"
#include "platform/services/PlatformSdks.h"

namespace slidekit::services {

namespace {

// Works byte by byte, so a character of several UTF-8 bytes becomes several escapes. A slash,
// 0x2F, gives high digit 2 and low digit 15, hence "%2F".
std::string PercentEncoded(const std::string& text) {
    static const char* HEX = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        // std::isalnum is undefined for negative values other than EOF, and a negative char would
        // also index outside HEX.
        auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '.' || c == '_' || c == '-' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += HEX[u >> 4];
            out += HEX[u & 15];
        }
    }
    return out;
}

// The components of a version text without their leading zeros, or none.
std::optional<std::vector<std::string>> Components(const std::string& text) {
    std::string trimmed = TrimVersion(text);
    if (trimmed.empty()) return std::nullopt;
    std::vector<std::string> parts;
    std::string part;
    // Closes the component collected so far. An empty one is refused, which rejects "1..2", ".1"
    // and "1."; "007" is stored as "7" and "000" as "0".
    auto finish = [&]() -> bool {
        if (part.empty()) return false;
        std::size_t first = part.find_first_not_of('0');
        parts.push_back(first == std::string::npos ? "0" : part.substr(first));
        part.clear();
        return true;
    };
    for (char c : trimmed) {
        if (c == '.') {
            if (!finish()) return std::nullopt;
        } else if (c >= '0' && c <= '9') {
            part += c;
        } else {
            return std::nullopt;
        }
    }
    // The last component has no dot after it, so it is closed here.
    if (!finish()) return std::nullopt;
    return parts;
}

// Needs both numbers without leading zeros, as Components leaves them: then the longer one is
// larger ("10" over "9"), and equal lengths compare digit by digit.
int CompareNumbers(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace

std::string StorePageUrl() {
    const auto& info = platform::ApplicationInfo::Current();
    // Works on a copy, so the setting stays intact while trailing slashes are removed to avoid a
    // double slash before the path.
    std::string address = info.storeAddress;
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address + "/store/apps/details?id=" + PercentEncoded(info.identifier);
}

void OpenStorePage() { platform::services::Sdks().urlOpener->OpenUrl(StorePageUrl()); }

std::string TrimVersion(const std::string& text) {
    const char* space = " \t\r\n\v\f";
    std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::optional<int> CompareVersions(const std::string& a, const std::string& b) {
    auto left = Components(a);
    auto right = Components(b);
    if (!left || !right) return std::nullopt;
    const std::size_t n = std::max(left->size(), right->size());
    for (std::size_t i = 0; i < n; ++i) {
        // The shorter version is padded with "0". The conditional yields a temporary string, which
        // the const reference keeps alive for this pass of the loop.
        const std::string& x = i < left->size() ? (*left)[i] : std::string("0");
        const std::string& y = i < right->size() ? (*right)[i] : std::string("0");
        if (int c = CompareNumbers(x, y)) return c;
    }
    return 0;
}

}  // namespace slidekit::services
