// Replacing a key that holds a numbered set of subkeys and a Count so that an
// interruption at any point, a crash or a kill included, leaves a complete set
// for the next load: either the one stored before or the new one.
//
// A save writes the new set in full to a journal key beside the key first, and
// only then replaces the key's contents. The key's Count is written last and
// removed before anything else in it changes, so a key with a Count always
// holds a complete set; without one, the journal holds the complete set of
// the save that was under way.
#ifndef QUORBINET_SETTINGS_SAFEKEYREPLACE_H
#define QUORBINET_SETTINGS_SAFEKEYREPLACE_H

#include <cstdint>
#include <functional>

#include <windows.h>

// A save's budget of steps; once it is spent, no step runs and the save stops
// where it is, as an interruption would stop it.
class CSaveSteps
{
  public:
    explicit CSaveSteps(unsigned limit) : left(limit) {}

    // False when the budget is spent or the step fails.
    template <class Step> bool Run(Step step)
    {
        if (left == 0)
            return false;
        --left;
        return step();
    }

  private:
    unsigned left;
};

// Writes the whole set but its Count into key, each piece as a step of steps;
// false when it stopped before the end.
using SetWriter = std::function<bool(HKEY key, CSaveSteps& steps)>;

// Replaces everything under path by what write puts there and a Count of
// count. stopAfterSteps stops the save after that many steps (for tests).
// Nonzero when the save ran to its end.
BOOL ReplaceNumberedSet(HKEY root, const char* path, std::uint32_t count, const SetWriter& write,
                        unsigned stopAfterSteps = ~0u);

// Opens into key the key to load the set of path from: path itself, created
// when missing, unless it holds no Count and the journal of an interrupted
// save does. True, with the Count in count, when the key opened holds one.
// The key is null when path cannot be opened; the caller closes it.
bool OpenNumberedSet(HKEY root, const char* path, HKEY& key, std::uint32_t& count);

#endif
