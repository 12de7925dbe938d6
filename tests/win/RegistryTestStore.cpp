/*
 * Backs the test store with the real registry: each CTestStoreKey owns a scratch key and opens its
 * path under HKEY_CURRENT_USER.
 */
#include "tests/core/TestStore.h"

#include "settings/RegistryStore.h"
#include "tests/win/RegistryScratch.h"

struct CTestStoreKey::CPlace
{
    CScratchKey scratch;
};

CTestStoreKey::CTestStoreKey()
    : place(std::make_unique<CPlace>()),
      key(OpenRegistryKey(HKEY_CURRENT_USER, place->scratch.path.c_str(), false))
{
}

// Defined here because destroying place needs the complete CPlace.
CTestStoreKey::~CTestStoreKey() = default;
