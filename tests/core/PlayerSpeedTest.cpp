// The movie player's speed against its slider, both ways, and the clamping
// of stored speeds.
#include "notify/PlayerSpeed.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

struct CSpeedCase
{
    double speed;
    int position;
};

class PlayerSpeedTest : public testing::TestWithParam<CSpeedCase>
{
};

TEST_P(PlayerSpeedTest, MapsTheSpeedToTheSliderAndBack)
{
    const CSpeedCase& c = GetParam();
    EXPECT_EQ(SpeedToSliderPosition(c.speed), c.position) << c.speed;
    // Above position 500 one slider step is worth 0.008, so a round trip may lose part of a step:
    // 1.5 falls between two positions, goes to 562 and comes back as 1.496.
    EXPECT_NEAR(SliderPositionToSpeed(c.position), c.speed, 0.008) << c.position;
}

INSTANTIATE_TEST_SUITE_P(Slider, PlayerSpeedTest,
                         testing::Values(CSpeedCase{0.0, 0}, CSpeedCase{0.5, 250}, CSpeedCase{1.0, 500},
                                         CSpeedCase{1.5, 562}, CSpeedCase{2.5, 687}, CSpeedCase{5.0, 1000}));

TEST(PlayerSpeedTest, PositionsGiveExactSpeeds)
{
    // Position 687 is 187 steps above the middle, so 1 + 187 * 0.008 = 2.496. Below the middle a
    // step is 1/500, so 499 gives 0.998.
    EXPECT_DOUBLE_EQ(SliderPositionToSpeed(687), 2.496);
    EXPECT_DOUBLE_EQ(SliderPositionToSpeed(501), 1.008);
    EXPECT_DOUBLE_EQ(SliderPositionToSpeed(499), 0.998);
}

TEST(PlayerSpeedTest, StoredSpeedsAreClampedIntoZeroToFive)
{
    EXPECT_EQ(ClampPlayerSpeed(-0.5), 0.0);
    // NaN is neither below nor above a bound, so its result has to be settled separately: the
    // lower one.
    EXPECT_EQ(ClampPlayerSpeed(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(ClampPlayerSpeed(7.25), 5.0);
    EXPECT_EQ(ClampPlayerSpeed(std::numeric_limits<double>::infinity()), 5.0);
    EXPECT_EQ(ClampPlayerSpeed(2.5), 2.5);
}

} // namespace
