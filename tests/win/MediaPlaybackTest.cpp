// Media playback: a sound is played by the program, and a movie goes to the
// continuous movie player's open window as its seven messages.
#include "notify/MediaPlayback.h"

#include "settings/GlobalSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Messages = std::vector<std::pair<UINT, WPARAM>>;

Messages g_received;

LRESULT CALLBACK PlayerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message > WM_USER && message <= WM_USER + 7)
    {
        g_received.emplace_back(message - WM_USER, wParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A running player, as far as the program sees it: a top-level window
// titled "Vintreler".
class CPlayerWindow
{
  public:
    CPlayerWindow()
    {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = PlayerProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "TestMoviePlayer";
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, "TestMoviePlayer", "Vintreler", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                 nullptr, windowClass.hInstance, nullptr);
    }
    ~CPlayerWindow() { DestroyWindow(window); }
    CPlayerWindow(const CPlayerWindow&) = delete;
    CPlayerWindow& operator=(const CPlayerWindow&) = delete;

    HWND window;
};

class MediaPlaybackTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        saved = g_settings;
        g_received.clear();
    }
    void TearDown() override { g_settings = saved; }

    CGlobalSettings saved;
};

TEST_F(MediaPlaybackTest, NoFileIsNothingToPlay)
{
    EXPECT_EQ(PlayMediaFile(nullptr, nullptr, "x", "y"), 0);
}

std::string TemporaryPath(const char* name)
{
    char folder[MAX_PATH] = {};
    GetTempPathA(sizeof folder, folder);
    return std::string(folder) + std::to_string(GetCurrentProcessId()) + name;
}

// A valid wave file of a tenth of a second of silence.
std::string WriteSilence()
{
    const std::string path = TemporaryPath("-silence.WAV");
    constexpr std::uint32_t kRate = 8000;
    constexpr std::uint32_t kSamples = kRate / 10;
    std::ofstream file(path, std::ios::binary);
    const auto put32 = [&](std::uint32_t value) { file.write(reinterpret_cast<const char*>(&value), 4); };
    const auto put16 = [&](std::uint16_t value) { file.write(reinterpret_cast<const char*>(&value), 2); };
    file.write("RIFF", 4);
    put32(36 + kSamples);
    file.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(1);
    put32(kRate);
    put32(kRate);
    put16(1);
    put16(8);
    file.write("data", 4);
    put32(kSamples);
    file << std::string(kSamples, '\x80');
    return path;
}

// The result is the sound's: played, or not a sound at all, which the shell
// is not asked to open.
TEST_F(MediaPlaybackTest, WaveFileIsPlayedAsASoundWhateverTheParameters)
{
    const std::string wave = WriteSilence();
    const std::string broken = TemporaryPath("-broken.wav");
    std::ofstream(broken) << "not a sound";

    EXPECT_EQ(PlayMediaFile(nullptr, wave.c_str(), "/ignored", "C:\\nowhere"), TRUE);
    EXPECT_EQ(PlayMediaFile(nullptr, broken.c_str(), nullptr, nullptr), FALSE);

    DeleteFileA(wave.c_str());
    DeleteFileA(broken.c_str());
}

TEST_F(MediaPlaybackTest, MovieGoesToTheOpenPlayerAsItsSevenMessages)
{
    g_settings.UseVintrel = 1;
    g_settings.VintrelerSize = 3;
    g_settings.VintrelerSpeed = 2.5;
    g_settings.VintrelerAction = 2;
    g_settings.VintrelerBlankScreen = 1;
    g_settings.VintrelerOnTop = 0;
    const CPlayerWindow player;
    ASSERT_NE(player.window, nullptr);

    EXPECT_EQ(PlayMediaFile(nullptr, "C:\\clips\\MOVIE.AVI", "/ignored", nullptr), 1);

    EXPECT_EQ(g_received, (Messages{{1, 0}, {2, 3}, {3, 2500}, {4, 2}, {5, 1}, {6, 0}, {7, 0}}));
}

} // namespace
