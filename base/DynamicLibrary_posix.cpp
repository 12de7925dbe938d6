/*
 * Wraps the dlopen family; RTLD_NOW makes a library with unresolved symbols fail on loading, not
 * at a later call.
 */
#include "base/DynamicLibrary.h"

#include <dlfcn.h>

LibraryHandle OpenLibrary(const char* file)
{
    return dlopen(file, RTLD_NOW | RTLD_LOCAL);
}

LibraryFunction FindLibraryFunction(LibraryHandle library, const char* name)
{
    return reinterpret_cast<LibraryFunction>(dlsym(library, name));
}

void CloseLibrary(LibraryHandle library)
{
    dlclose(library);
}
