/*
 * Defines the process-wide values: null handles and an empty command line's parameters.
 */
#include "app/Application.h"

HINSTANCE g_instance = nullptr;
HWND g_mainWindow = nullptr;
CStartParameters g_start = ParseCommandLine("");
