#include "notify/PlayerSpeed.h"

namespace
{
constexpr double kMaxSpeed = 5.0;
// Slider steps per unit of speed in the right half.
constexpr double kUpperStepsPerUnit = 125.0;
} // namespace

double ClampPlayerSpeed(double speed)
{
    // Written so that a NaN, which fails every comparison, becomes 0.
    if (!(speed >= 0.0))
        return 0.0;
    return speed > kMaxSpeed ? kMaxSpeed : speed;
}

int SpeedToSliderPosition(double speed)
{
    if (speed <= 1.0)
        return static_cast<int>(speed * kSpeedSliderMiddle);
    return static_cast<int>((speed - 1.0) * kUpperStepsPerUnit + kSpeedSliderMiddle);
}

double SliderPositionToSpeed(int position)
{
    if (position > kSpeedSliderMiddle)
        return (position - kSpeedSliderMiddle) / kUpperStepsPerUnit + 1.0;
    return static_cast<double>(position) / kSpeedSliderMiddle;
}
