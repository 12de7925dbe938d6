// How a media file is played, by its name, and the movie player's command
// line.
#include "notify/MediaFile.h"

#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

namespace
{

struct CKindCase
{
    const char* name;
    const char* file;
    MediaKind kind;
};

// The last four characters decide, in either letter case: "clip.Avi" ends in ".Avi" and is a
// movie, and ".mov" alone is enough. "x.wav.txt" ends in ".txt" and so is a document, as is "wav",
// which is too short to have four.
const CKindCase kKindCases[] = {
    {"WaveInCapitals", "C:\\Sounds\\SOUND.WAV", MediaKind::Sound},
    {"Wave", "ding.wav", MediaKind::Sound},
    {"MovieAvi", "clip.Avi", MediaKind::Movie},
    {"MovieMovNameOnly", ".mov", MediaKind::Movie},
    {"WaveThenText", "x.wav.txt", MediaKind::Document},
    {"Program", "notify.exe", MediaKind::Document},
    {"ThreeCharacters", "wav", MediaKind::Document},
    {"Empty", "", MediaKind::Document},
};

class MediaKindTest : public testing::TestWithParam<CKindCase>
{
};

TEST_P(MediaKindTest, ByTheLastFourCharacters)
{
    EXPECT_EQ(MediaKindOf(GetParam().file), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(Files, MediaKindTest, testing::ValuesIn(kKindCases), CaseName());

struct CPlayerCase
{
    const char* name;
    std::uint32_t size;
    double speed;
    std::uint32_t action;
    std::uint32_t blankScreen;
    std::uint32_t onTop;
    const char* parameters;
};

// The speed is rounded to two decimals, so 2.496 becomes 2.50. Action 1 gives E and 2 gives M; 0
// and 9 leave the value empty but keep the switch. /blankscreen and /top appear only when their
// settings are on.
const CPlayerCase kPlayerCases[] = {
    {"Defaults", 0, 1.0, 1, 0, 0, "/size=0 /speed=1.00 /action=E /file=C:\\x\\y.avi"},
    {"RunMailBlankOnTop", 5, 2.496, 2, 1, 1,
     "/size=5 /speed=2.50 /action=M /blankscreen /top /file=C:\\x\\y.avi"},
    {"NoAction", 3, 0.0, 0, 0, 1, "/size=3 /speed=0.00 /action= /top /file=C:\\x\\y.avi"},
    {"ActionOutOfRange", 1, 5.0, 9, 1, 0, "/size=1 /speed=5.00 /action= /blankscreen /file=C:\\x\\y.avi"},
};

class MoviePlayerTest : public testing::TestWithParam<CPlayerCase>
{
};

TEST_P(MoviePlayerTest, ParametersInTheirOrderWithTheFileLast)
{
    const CPlayerCase& c = GetParam();
    CGlobalSettings settings;
    settings.VintrelerSize = c.size;
    settings.VintrelerSpeed = c.speed;
    settings.VintrelerAction = c.action;
    settings.VintrelerBlankScreen = c.blankScreen;
    settings.VintrelerOnTop = c.onTop;
    // The whole string is compared, so the order of the switches counts as well.
    EXPECT_EQ(MoviePlayerParameters(settings, "C:\\x\\y.avi"), c.parameters);
}

INSTANTIATE_TEST_SUITE_P(Settings, MoviePlayerTest, testing::ValuesIn(kPlayerCases), CaseName());

} // namespace
