#include "settings/GlobalSettings.h"

void LoadGlobalSettings()
{
}

void SaveGlobalSettings()
{
}
