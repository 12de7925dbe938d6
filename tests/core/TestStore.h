// The store that the store's own tests run on: the store in memory in the
// portable tests, a key of the test's own in the registry in the Windows
// tests, so that both back ends meet the same cases.
#ifndef QUORBINET_TESTS_CORE_TESTSTORE_H
#define QUORBINET_TESTS_CORE_TESTSTORE_H

#include "settings/SettingsStore.h"

#include <memory>

// An empty key, gone with everything below it when the object is.
class CTestStoreKey
{
  public:
    CTestStoreKey();
    CTestStoreKey(const CTestStoreKey&) = delete;
    CTestStoreKey& operator=(const CTestStoreKey&) = delete;
    ~CTestStoreKey();

    CSettingsKey& Key() { return *key; }

  private:
    struct CPlace;
    std::unique_ptr<CPlace> place;
    std::unique_ptr<CSettingsKey> key;
};

#endif
