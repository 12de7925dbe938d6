// The movie player's speed, 0 to 5, and the speed slider of its options:
// the slider's left half, 0 to 500, maps 0 to 1, its right half, 500 to
// 1000, maps 1 to 5.
#ifndef QUORBINET_NOTIFY_PLAYERSPEED_H
#define QUORBINET_NOTIFY_PLAYERSPEED_H

constexpr int kSpeedSliderMax = 1000;
constexpr int kSpeedSliderMiddle = 500;

// Into 0 to 5; a value that is not a number is 0.
double ClampPlayerSpeed(double speed);
// The slider position of a speed already clamped, truncated.
int SpeedToSliderPosition(double speed);
double SliderPositionToSpeed(int position);

#endif
