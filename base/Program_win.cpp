/*
 * Defines the module handle the windows share, null until assigned.
 */
#include "base/Program.h"

HINSTANCE g_instance = nullptr;
