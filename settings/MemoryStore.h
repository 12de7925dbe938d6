// A settings store held in memory, with the registry's rules: names of keys
// and values are compared without regard to case, a key opened before it was
// deleted fails every later call, and a value keeps its type and bytes as
// written. The native tests run the loading and saving code on it.
#ifndef QUORBINET_SETTINGS_MEMORYSTORE_H
#define QUORBINET_SETTINGS_MEMORYSTORE_H

#include "settings/SettingsStore.h"

#include <cstddef>
#include <memory>

struct CMemoryStoreState;

class CMemoryStore
{
  public:
    CMemoryStore();
    // A copy holds the same keys and values, and none of the keys opened on
    // the original; its changes are not limited.
    CMemoryStore(const CMemoryStore& other);
    CMemoryStore& operator=(const CMemoryStore& other);
    ~CMemoryStore();

    // The top of the tree; it cannot be deleted. Keys stay usable after the
    // store is gone.
    std::unique_ptr<CSettingsKey> Root() const;

    // Lets only that many more changes through, then fails every change (a
    // value set or deleted, a key created or a subtree deleted), as a save
    // stopped at that point by a crash would leave the store.
    void StopChangesAfter(std::size_t changes);
    // The changes made so far.
    std::size_t Changes() const;

  private:
    std::shared_ptr<CMemoryStoreState> state;
};

#endif
