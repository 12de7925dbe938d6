/*
 * Replaces a numbered set of registry values by writing it twice: first complete into a sibling
 * key whose name ends in ".new", then into the key itself. Count is the mark of a complete set, so
 * it is written last and, before the old set is deleted, removed first. The reader trusts the main
 * key when it has Count and otherwise falls back to the sibling. The sibling goes only after the
 * main key is whole again.
 */
#include "settings/SafeKeyReplace.h"

#include "settings/Registry.h"

#include <shlwapi.h>

#include <string>

namespace
{

constexpr const char kCountValue[] = "Count";
constexpr const char kJournalSuffix[] = ".new";

std::string JournalPath(const char* path)
{
    return std::string(path) + kJournalSuffix;
}

// True when the key is gone, deleted now or never there.
bool DeleteTree(HKEY root, const std::string& path)
{
    const DWORD result = SHDeleteKeyA(root, path.c_str());
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool DeleteCount(HKEY root, const char* path)
{
    HKEY key = OpenKey(root, path, FALSE);
    if (key == nullptr)
        return true;
    const LONG result = RegDeleteValueA(key, kCountValue);
    RegCloseKey(key);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

// Count is written only after the rest of the set: a set without it is incomplete.
bool WriteSet(HKEY root, const std::string& path, std::uint32_t count, const SetWriter& write,
              CSaveSteps& steps)
{
    HKEY key = OpenKey(root, path.c_str(), TRUE);
    if (key == nullptr)
        return false;
    const bool written =
        write(key, steps) && steps.Run([&] { return WriteDword(key, kCountValue, count) != FALSE; });
    RegCloseKey(key);
    return written;
}

// Null, with nothing opened, when the journal is missing or holds no Count.
HKEY OpenCountedJournal(HKEY root, const char* path, std::uint32_t& count)
{
    HKEY journal = OpenKey(root, JournalPath(path).c_str(), FALSE);
    if (journal != nullptr && !ReadDword(journal, kCountValue, count))
    {
        RegCloseKey(journal);
        journal = nullptr;
    }
    return journal;
}

} // namespace

BOOL ReplaceNumberedSet(HKEY root, const char* path, std::uint32_t count, const SetWriter& write,
                        unsigned stopAfterSteps)
{
    CSaveSteps steps(stopAfterSteps);
    const std::string journal = JournalPath(path);
    // The first false ends the chain, so a later step runs only on the success of all earlier
    // ones. DeleteCount must precede DeleteTree: a deletion that stops halfway would otherwise
    // leave Count beside missing entries, and the reader would take the remains for a whole set.
    return steps.Run([&] { return DeleteTree(root, journal); }) &&
           WriteSet(root, journal, count, write, steps) &&
           steps.Run([&] { return DeleteCount(root, path); }) &&
           steps.Run([&] { return DeleteTree(root, path); }) && WriteSet(root, path, count, write, steps) &&
           steps.Run([&] { return DeleteTree(root, journal); });
}

bool OpenNumberedSet(HKEY root, const char* path, HKEY& key, std::uint32_t& count)
{
    key = OpenKey(root, path, TRUE);
    // A readable Count settles it and the journal is not even opened. A false result further down
    // leaves key open and set, so the caller still has to close it.
    if (key == nullptr || ReadDword(key, kCountValue, count))
        return key != nullptr;
    HKEY journal = OpenCountedJournal(root, path, count);
    if (journal == nullptr)
        return false;
    RegCloseKey(key);
    key = journal;
    return true;
}
