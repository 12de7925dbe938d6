#include "accounts/MapiAccount.h"

#include "settings/SettingsStore.h"

#include <algorithm>
#include <iterator>

void CMapiAccount::LoadKindValues(const CSettingsKey& key)
{
    ReadDword(key, "ClickMSNConnect", ClickMSNConnect);
    ReadDword(key, "ForceMAPIDownload", ForceMAPIDownload);
    ReadText(key, "MapiDLL", MapiDLL);
}

// Every value is written, even after a failure.
bool CMapiAccount::SaveKindValues(CSettingsKey& key)
{
    const bool written[] = {
        WriteDword(key, "ClickMSNConnect", ClickMSNConnect),
        WriteDword(key, "ForceMAPIDownload", ForceMAPIDownload),
        WriteString(key, "MapiDLL", MapiDLL),
    };
    return std::all_of(std::begin(written), std::end(written), [](bool ok) { return ok; });
}
