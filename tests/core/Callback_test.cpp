/*
 * Checks when two callbacks count as equal and that calling one reaches what it was bound to. The
 * equality test walks a table of pairs and compares each pair in both directions, while the other
 * test calls a bound member and a closure with arguments.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Callback.h"

namespace slidekit::core {
namespace {

struct Target {
    int hits = 0;
    void Hit() { ++hits; }
    void Other() {}
};

void FreeA() {}
void FreeB() {}

TEST(CallbackTest, EqualWhenTheSameFunctionIsBoundToTheSameObject) {
    Target t1, t2;
    // Copied into both sides of one row: copies of a unique closure stay equal, while two separate
    // Unique calls differ even with the same empty body.
    const Action unique = Action::Unique([] {});
    struct Case {
        const char* name;
        Action left;
        Action right;
        bool equal;
    };
    // Keyed closures are compared by key alone: two different lambdas with the key (&t1, 7) are
    // equal, and changing 7 to 8 makes them differ. An empty function counts as none, even when it
    // is given a key.
    const Case cases[] = {
        {"same member on same target", Action::Bind(&t1, &Target::Hit), Action::Bind(&t1, &Target::Hit), true},
        {"same member, other target", Action::Bind(&t1, &Target::Hit), Action::Bind(&t2, &Target::Hit), false},
        {"other member, same target", Action::Bind(&t1, &Target::Hit), Action::Bind(&t1, &Target::Other), false},
        {"same free function", Action(&FreeA), Action(&FreeA), true},
        {"other free function", Action(&FreeA), Action(&FreeB), false},
        {"closures with one key", Action::WithKey([] {}, CallbackKey::Opaque(&t1, 7)),
         Action::WithKey([] { FreeA(); }, CallbackKey::Opaque(&t1, 7)), true},
        {"closures with other keys", Action::WithKey([] {}, CallbackKey::Opaque(&t1, 7)),
         Action::WithKey([] {}, CallbackKey::Opaque(&t1, 8)), false},
        {"a unique closure and its copy", unique, unique, true},
        {"two unique closures", Action::Unique([] {}), Action::Unique([] {}), false},
        {"none and none", Action(), Action(nullptr), true},
        {"none and a function", Action(), Action(&FreeA), false},
        {"a null function pointer is none", Action(static_cast<void (*)()>(nullptr)), Action(), true},
        {"a keyed empty closure is none", Action::WithKey(nullptr, CallbackKey::Opaque(&t1, 1)), Action(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.left == c.right, c.equal);
        EXPECT_EQ(c.right == c.left, c.equal);
    }
}

TEST(CallbackTest, BoundCallbackCallsItsTarget) {
    Target t;
    Action hit = Action::Bind(&t, &Target::Hit);
    hit();
    hit();
    EXPECT_EQ(t.hits, 2);
    EXPECT_TRUE(static_cast<bool>(hit));
    EXPECT_TRUE(Action().IsNone());

    auto concat = Callback<std::string(std::string, int)>::Unique(
        [](std::string s, int n) { return s + std::to_string(n); });
    EXPECT_EQ(concat("level", 3), "level3");
}

}  // namespace
}  // namespace slidekit::core
