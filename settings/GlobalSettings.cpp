#include "settings/GlobalSettings.h"

CGlobalSettings g_settings;
