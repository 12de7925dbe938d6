// What every window of the program shares: the module that owns its
// resources and the caption of its message boxes.
#ifndef QUORBINET_BASE_PROGRAM_H
#define QUORBINET_BASE_PROGRAM_H

#include <windows.h>

// Owner module of every resource.
extern HINSTANCE g_instance;

// Caption of the program's message boxes.
constexpr const char kProgramCaption[] = "Quorbinet";

#endif
