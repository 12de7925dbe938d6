/*
 * Swaps the dial-up component, the dial-up system and the redial pause before each test and puts
 * the earlier ones back afterwards. SetUp() names the manifest before it asks for the component,
 * and TearDown() lets go of the component before it restores the manifest and leaves COM. Tests
 * script the component through simulation, then read its calls with Journal() and the program's
 * log with Logged().
 */
#include "tests/win/DialUpFixture.h"

#include "accounts/DialComponent.h"

#include <algorithm>
#include <cstring>
#include <sstream>

// Static because the pause is replaced by a plain function, which has no fixture to write to;
// SetUp() empties it for each test.
std::vector<std::int32_t> DialUpFixture::pauses;

void DialUpFixture::RecordPause(std::int32_t seconds)
{
    pauses.push_back(seconds);
}

DialUpFixture::DialUpFixture(const char* componentManifest) : settings(LogNormal), manifest(componentManifest)
{
}

void DialUpFixture::SetUp()
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    previousManifest = UseDialComponentManifest(manifest);
    previousSystem = UseDialUpSystem(&WindowsDialUp());
    previousPause = UseRedialPause(RecordPause);
    pauses.clear();
    IKvRas* component = DialComponent();
    ASSERT_NE(component, nullptr) << "the component of " << manifest << " beside the test";
    // A component without this interface leaves simulation null, so Journal() is only for tests on
    // the simulated one.
    if (component->QueryInterface(IID_ISimulatedDialUp, reinterpret_cast<void**>(&simulation)) == S_OK)
        simulation->Reset();
    g_activityLog.Clear();
}

void DialUpFixture::TearDown()
{
    // The reference taken by QueryInterface() has to go while COM is still initialized.
    if (simulation != nullptr)
        simulation->Release();
    ReleaseDialComponent();
    UseRedialPause(previousPause);
    UseDialUpSystem(previousSystem);
    UseDialComponentManifest(previousManifest);
    CoUninitialize();
}

std::vector<std::string> DialUpFixture::Journal() const
{
    char text[4096] = {};
    simulation->GetJournal(text, sizeof text);
    std::vector<std::string> lines;
    std::istringstream calls(text);
    for (std::string line; std::getline(calls, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> DialUpFixture::Logged()
{
    std::vector<std::string> lines = LogLinesNewestFirst();
    // The log is read newest first; turned round, it can be compared with the order of events.
    std::reverse(lines.begin(), lines.end());
    return lines;
}

void DialUpFixture::SetDialUp(CMailAccount& account, const char* entry, std::int32_t option)
{
    account.SetDialOption(option);
    std::strcpy(account.dialSettings.RasEntry, entry);
    std::strcpy(account.dialSettings.RasUser, "ann");
    std::strcpy(account.dialSettings.RasPassword, "secret");
}
