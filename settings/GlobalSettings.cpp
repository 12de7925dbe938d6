#include "settings/GlobalSettings.h"

CGlobalSettings g_settings;
// After g_settings, whose log options it follows from the start.
CActivityLog g_activityLog(g_settings);
