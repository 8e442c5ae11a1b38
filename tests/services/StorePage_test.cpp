/*
 * Table-driven checks of the version comparison and of the store page address. CompareVersions is
 * a plain call on two texts, while StorePageUrl takes no arguments and works from the application
 * info, so the second test sets that shared state before it asks for the address.
 */
#include "services/StorePage.h"

#include <gtest/gtest.h>

#include "platform/ApplicationInfo.h"
#include "support/FreshProcess.h"

namespace slidekit::services {
namespace {

TEST(StorePage, VersionsCompareComponentByComponentAsNumbers) {
    struct Case {
        const char* a;
        const char* b;
        // Empty when either text is malformed, which is distinct from 0 for equal versions: "1..2"
        // has an empty component, so it gives no order at all.
        std::optional<int> order;
    } cases[] = {
        {"1.0.0", "1.0.0", 0},
        {"1.0.0", "1.0.1", -1},
        {"1.2.10", "1.3.0", -1},  // not 1210 against 130
        {"1.3.0", "1.2.10", 1},
        {"1.0", "1.0.0", 0},      // a missing component counts as 0
        {"1.0.0.1", "1.0", 1},
        {" 1.2\n", "1.2", 0},     // white space around the text is ignored
        {"01.002", "1.2", 0},
        {"99999999999999999999.1", "99999999999999999999.2", -1},  // past any integer type
        {"2", "10", -1},
        {"1..2", "1.2", std::nullopt},
        {"1.2.", "1.2", std::nullopt},
        {".1", "1", std::nullopt},
        {"v1.2", "1.2", std::nullopt},
        {"1.2-beta", "1.2", std::nullopt},
        {"1. 2", "1.2", std::nullopt},
        {"-1", "1", std::nullopt},
        {"", "1", std::nullopt},
        {"1", "   ", std::nullopt},
    };
    // The quotes in the failure message make blank or padded inputs such as "   " visible.
    for (const auto& c : cases) EXPECT_EQ(CompareVersions(c.a, c.b), c.order) << "'" << c.a << "' vs '" << c.b << "'";
}

TEST(StorePage, ThePageIsTheStoreAddressWithTheDetailsPathAndTheEncodedIdentifier) {
    testing::FreshProcess fresh;
    auto& info = platform::ApplicationInfo::Current();
    struct Case {
        const char* address;
        const char* identifier;
        const char* url;
    } cases[] = {
        {"https://play.google.com", "com.example.game", "https://play.google.com/store/apps/details?id=com.example.game"},
        {"http://store.test:8080/", "com.example.game", "http://store.test:8080/store/apps/details?id=com.example.game"},
        // An identifier cannot add query keys or leave the query.
        {"https://store.test", "a b&c=d#e", "https://store.test/store/apps/details?id=a%20b%26c%3Dd%23e"},
    };
    for (const auto& c : cases) {
        // Both fields are set before the call, so no row depends on the previous one.
        info.storeAddress = c.address;
        info.identifier = c.identifier;
        EXPECT_EQ(StorePageUrl(), c.url);
    }
}

}  // namespace
}  // namespace slidekit::services
