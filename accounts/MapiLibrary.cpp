/*
 * Keeps one Simple MAPI library loaded for all its users and counts them. The first LoadMapi opens
 * it, later ones add to the count, and the UnloadMapi that brings the count to zero closes it.
 * Each successful LoadMapi needs exactly one UnloadMapi; a failed one needs none.
 */
#include "accounts/SimpleMapi.h"

#include "base/ActivityLog.h"
#include "base/DynamicLibrary.h"

#include <cstdint>

namespace
{

struct CLoadedMapi
{
    LibraryHandle library = nullptr;
    CSimpleMapi entryPoints = {};
    std::uint32_t users = 0;
};

CLoadedMapi g_loaded;

template <typename Function> bool Find(LibraryHandle library, const char* name, Function*& entryPoint)
{
    // The function type is deduced from the table's field, so the cast matches whichever entry is
    // being filled.
    entryPoint = reinterpret_cast<Function*>(FindLibraryFunction(library, name));
    return entryPoint != nullptr;
}

// Every entry point or none: a library that lacks one is no mail system.
bool FindEntryPoints(LibraryHandle library, CSimpleMapi& mapi)
{
    // The chain stops at the first missing name and leaves the table partly filled, which is why
    // LoadMapi searches into a local copy.
    return Find(library, "MAPILogon", mapi.MAPILogon) && Find(library, "MAPILogoff", mapi.MAPILogoff) &&
           Find(library, "MAPISendMail", mapi.MAPISendMail) &&
           Find(library, "MAPISendDocuments", mapi.MAPISendDocuments) &&
           Find(library, "MAPIFindNext", mapi.MAPIFindNext) &&
           Find(library, "MAPIReadMail", mapi.MAPIReadMail) &&
           Find(library, "MAPISaveMail", mapi.MAPISaveMail) &&
           Find(library, "MAPIDeleteMail", mapi.MAPIDeleteMail) &&
           Find(library, "MAPIFreeBuffer", mapi.MAPIFreeBuffer) &&
           Find(library, "MAPIAddress", mapi.MAPIAddress) && Find(library, "MAPIDetails", mapi.MAPIDetails) &&
           Find(library, "MAPIResolveName", mapi.MAPIResolveName);
}

} // namespace

int LoadMapi(const char* file)
{
    // While a library is loaded, file is not looked at: an account that names another library
    // shares the one already open.
    if (g_loaded.users > 0)
    {
        ++g_loaded.users;
        return 1;
    }
    LibraryHandle library = OpenLibrary(file);
    CSimpleMapi entryPoints = {};
    if (library == nullptr || !FindEntryPoints(library, entryPoints))
    {
        if (library != nullptr)
            CloseLibrary(library);
        g_activityLog.AddError("Error initializing MAPI.");
        return 0;
    }
    g_loaded.library = library;
    g_loaded.entryPoints = entryPoints;
    g_loaded.users = 1;
    return 1;
}

int UnloadMapi()
{
    // A surplus call ends here; decrementing zero would wrap the unsigned count to 4294967295.
    if (g_loaded.users == 0)
        return 1;
    if (--g_loaded.users == 0)
    {
        CloseLibrary(g_loaded.library);
        // Clears the entry points too, as they pointed into the library just closed.
        g_loaded = CLoadedMapi{};
    }
    return 1;
}

const CSimpleMapi* LoadedMapi()
{
    // The pointer is good only until the last user leaves, so ask again for each use, as
    // CMapiSession does.
    return g_loaded.users > 0 ? &g_loaded.entryPoints : nullptr;
}
