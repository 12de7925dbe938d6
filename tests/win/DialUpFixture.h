// The program's dial-up in process: the Windows dial-up system with the test
// component (tests/kvras) in place of KVRAS, scripted through its
// ISimulatedDialUp, and redial pauses that are only recorded.
#ifndef QUORBINET_TESTS_WIN_DIALUPFIXTURE_H
#define QUORBINET_TESTS_WIN_DIALUPFIXTURE_H

#include "accounts/DialUp.h"
#include "accounts/Pop3Account.h"
#include "tests/core/TestSupport.h"
#include "tests/kvras/SimulatedDialUp.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

class DialUpFixture : public testing::Test
{
  protected:
    explicit DialUpFixture(const char* manifest = kSimulatedDialUpManifest);

    void SetUp() override;
    void TearDown() override;

    // The calls that reached the test component, one line each.
    std::vector<std::string> Journal() const;
    // The activity log's lines, the oldest first.
    static std::vector<std::string> Logged();
    // An account of the test's own that dials entry with option.
    static void SetDialUp(CMailAccount& account, const char* entry, std::int32_t option);

    ISimulatedDialUp* simulation = nullptr;
    static std::vector<std::int32_t> pauses;

  private:
    static void RecordPause(std::int32_t seconds);

    CTestSettings settings;
    const char* manifest;
    const char* previousManifest = nullptr;
    CDialUpSystem* previousSystem = nullptr;
    RedialPause previousPause = nullptr;
};

#endif
