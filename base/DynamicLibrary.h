// A library loaded at run time by its file name, and the functions it exports.
#ifndef QUORBINET_BASE_DYNAMICLIBRARY_H
#define QUORBINET_BASE_DYNAMICLIBRARY_H

// The handle of a loaded library; null for none.
using LibraryHandle = void*;

// A function of a library, to be cast to its own type before it is called.
using LibraryFunction = void (*)();

// The library found by the system's search for file; null when it cannot be
// loaded.
LibraryHandle OpenLibrary(const char* file);
// The function that library exports as name; null when there is none.
LibraryFunction FindLibraryFunction(LibraryHandle library, const char* name);
void CloseLibrary(LibraryHandle library);

#endif
