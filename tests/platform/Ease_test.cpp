/*
 * Checks the easing curves in three ways: single values against results worked out by hand,
 * properties shared by the curves, and the mapping between curves and names. The property tests
 * walk FAMILIES, whose rows must stay in the order In, Out, InOut because they are read by
 * position. Linear belongs to no family and is added where it is needed.
 */
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

#include <vector>

namespace slidekit::platform {
namespace {

// Every curve, by family: In, Out, InOut.
const std::vector<std::vector<Ease>> FAMILIES = {
    {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},          {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
    {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},       {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},
    {Ease::InSine, Ease::OutSine, Ease::InOutSine},          {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
    {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},          {Ease::InBack, Ease::OutBack, Ease::InOutBack},
    {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic}, {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
};

TEST(Ease, ValuesMatchTheClosedFormsWorkedByHand) {
    struct Case {
        Ease ease;
        float t, expected;
    } cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},         {Ease::OutQuad, 0.5f, 0.75f},        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},    {Ease::InCubic, 0.5f, 0.125f},       {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},  {Ease::InQuart, 0.5f, 0.0625f},      {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.25f, 0.03125f}, {Ease::InQuint, 0.5f, 0.03125f},     {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.25f, 0.015625f},
        {Ease::InSine, 0.5f, 0.29289322f},   {Ease::OutSine, 0.5f, 0.70710678f},  {Ease::InOutSine, 0.25f, 0.14644661f},
        {Ease::InExpo, 0.5f, 0.03125f},      {Ease::OutExpo, 0.5f, 0.96875f},     {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InCirc, 0.5f, 0.1339746f},    {Ease::OutCirc, 0.5f, 0.8660254f},   {Ease::InOutCirc, 0.25f, 0.0669873f},
        {Ease::InBack, 0.5f, -0.0876975f},   {Ease::OutBack, 0.5f, 1.0876975f},   {Ease::InOutBack, 0.25f, -0.0996818f},
        {Ease::InElastic, 0.5f, -0.015625f}, {Ease::OutElastic, 0.5f, 1.015625f}, {Ease::InOutElastic, 0.25f, 0.0119694f},
        {Ease::OutBounce, 0.2f, 0.3025f},    {Ease::OutBounce, 0.5f, 0.765625f},  {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InOutBounce, 0.25f, 0.1171875f}, {Ease::OutBounce, 0.9f, 0.988125f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 2e-6f) << EaseName(c.ease) << " at " << c.t;
}

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndClampsProgress) {
    std::vector<Ease> all = {Ease::Linear};
    for (const auto& family : FAMILIES) all.insert(all.end(), family.begin(), family.end());
    for (Ease e : all) {
        // The ends are compared exactly. The bare formula 2^(10t - 10) gives about 0.00098 at 0,
        // so an exponential curve has to treat its ends apart.
        EXPECT_EQ(EaseValue(e, 0.0f), 0.0f) << EaseName(e);
        EXPECT_EQ(EaseValue(e, 1.0f), 1.0f) << EaseName(e);
        EXPECT_EQ(EaseValue(e, -0.5f), 0.0f) << EaseName(e);
        EXPECT_EQ(EaseValue(e, 1.5f), 1.0f) << EaseName(e);
        // Close to the ends the value is close to the end too (no jump; Circ is steep there).
        EXPECT_NEAR(EaseValue(e, 1e-6f), 0.0f, 2e-3f) << EaseName(e);
        // The tolerance has to admit the steepest curve: OutCirc at 0.000001 is already about
        // 0.0014.
        EXPECT_NEAR(EaseValue(e, 1.0f - 1e-6f), 1.0f, 2e-3f) << EaseName(e);
    }
}

// In at t equals 1 minus Out at 1 - t. For Quad at 0.3 that is 0.09 on one side and 1 - 0.91 on
// the other.
TEST(Ease, InMirrorsOutAndInOutMeetsAtTheMiddle) {
    for (const auto& family : FAMILIES) {
        Ease in = family[0], out = family[1], inOut = family[2];
        for (float t : {0.1f, 0.3f, 0.5f, 0.77f, 0.95f})
            EXPECT_NEAR(EaseValue(in, t), 1.0f - EaseValue(out, 1.0f - t), 1e-5f) << EaseName(in) << " at " << t;
        EXPECT_NEAR(EaseValue(inOut, 0.5f), 0.5f, 1e-5f) << EaseName(inOut);
        // Catches a gap where the halves join. InOutCirc is very steep there and differs by about
        // 0.002 between these two points, hence the wide tolerance.
        EXPECT_NEAR(EaseValue(inOut, 0.499999f), EaseValue(inOut, 0.500001f), 4e-3f) << EaseName(inOut);
        for (float t : {0.2f, 0.35f})  // the two halves are point-symmetric
            EXPECT_NEAR(EaseValue(inOut, t), 1.0f - EaseValue(inOut, 1.0f - t), 1e-5f) << EaseName(inOut);
    }
}

TEST(Ease, NamesReadBack) {
    // Relies on the enumerators being consecutive and InOutBounce being the last; a curve added
    // after it would not be visited.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        auto e = static_cast<Ease>(i);
        EXPECT_EQ(EaseByName(EaseName(e)), e);
    }
    EXPECT_EQ(EaseName(DEFAULT_EASE), "OutQuad");
    // The lookup is case-sensitive, and an unknown name gives an empty result instead of a default
    // curve.
    EXPECT_FALSE(EaseByName("outquad"));
    EXPECT_FALSE(EaseByName(""));
}

}  // namespace
}  // namespace slidekit::platform
