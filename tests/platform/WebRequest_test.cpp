#include "platform/WebRequest.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace slidekit::platform {
namespace {

TEST(WebRequest, ReadsLocalFilesAndReportsWhatItCannotServe) {
    slidekit::testing::TempDir dir;
    dir.Write("seed.db", std::string("ab\0c", 4));
    dir.Write("empty.db", "");
    const std::string seed = (dir / "seed.db").string();
    struct Case {
        std::string uri;
        RequestResult result;
        std::string data;
    } cases[] = {
        {seed, RequestResult::Success, std::string("ab\0c", 4)},
        {"file://" + seed, RequestResult::Success, std::string("ab\0c", 4)},
        {(dir / "empty.db").string(), RequestResult::Success, ""},
        {(dir / "missing.db").string(), RequestResult::ConnectionError, ""},
        {dir.Path().string(), RequestResult::ConnectionError, ""},  // a folder is not a file
        {"https://example.invalid/seed.db", RequestResult::ConnectionError, ""},
    };
    for (const auto& c : cases) {
        auto request = WebRequest::Get(c.uri);
        EXPECT_FALSE(request.IsDone()) << c.uri;
        request.SendWebRequest();
        EXPECT_TRUE(request.IsDone()) << c.uri;
        EXPECT_EQ(request.Result(), c.result) << c.uri;
        EXPECT_EQ(request.downloadHandler().Text(), c.data) << c.uri;
        EXPECT_EQ(request.Error().empty(), c.result == RequestResult::Success) << c.uri << ": " << request.Error();
    }
}

}  // namespace
}  // namespace slidekit::platform
