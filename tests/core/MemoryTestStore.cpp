/*
 * Gives the tests a settings key that lives in an in-memory store.
 */
#include "tests/core/TestStore.h"

#include "settings/MemoryStore.h"

struct CTestStoreKey::CPlace
{
    CMemoryStore store;
};

CTestStoreKey::CTestStoreKey() : place(std::make_unique<CPlace>()), key(place->store.Root()) {}

CTestStoreKey::~CTestStoreKey() = default;
