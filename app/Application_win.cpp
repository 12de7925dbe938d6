/*
 * Defines the main window handle and the start parameters with defaults.
 */
#include "app/Application.h"

HWND g_mainWindow = nullptr;
CStartParameters g_start = ParseCommandLine("");
