/*
 * Wraps the Windows loader: a LibraryHandle here is an HMODULE, cast back before each lookup and
 * on release.
 */
#include "base/DynamicLibrary.h"

#include <windows.h>

LibraryHandle OpenLibrary(const char* file)
{
    return LoadLibraryA(file);
}

LibraryFunction FindLibraryFunction(LibraryHandle library, const char* name)
{
    return reinterpret_cast<LibraryFunction>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(LibraryHandle library)
{
    FreeLibrary(static_cast<HMODULE>(library));
}
