// Crashes at every point of an operation on the store in memory.
#ifndef QUORBINET_TESTS_CORE_STOPPEDSTORE_H
#define QUORBINET_TESTS_CORE_STOPPEDSTORE_H

#include "settings/MemoryStore.h"

#include <gtest/gtest.h>

#include <string>

// Runs operation on copies of store stopped after 0, 1, 2... changes, as a
// crash at each point in turn would stop it, until one run ends by itself;
// check gets each stopped copy, changes no longer stopped, and whether the
// operation ran to its end.
template <typename Operation, typename Check>
void AtEveryStop(const CMemoryStore& store, Operation operation, Check check)
{
    constexpr std::size_t kMostChanges = 10000;
    for (std::size_t stop = 0; stop < kMostChanges; ++stop)
    {
        SCOPED_TRACE("stopped after " + std::to_string(stop) + " changes");
        CMemoryStore stopped = store;
        stopped.StopChangesAfter(stop);
        operation(stopped);
        const bool ended = stopped.Changes() < stop;
        const CMemoryStore after = stopped;
        check(after, ended);
        if (ended || testing::Test::HasFatalFailure())
            return;
    }
    ADD_FAILURE() << "the operation never ended";
}

#endif
