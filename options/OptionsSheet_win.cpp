#include "options/OptionsSheet.h"

#include "base/PropertySheet.h"
#include "notify/CustomPage.h"
#include "notify/NotificationPage.h"
#include "options/GeneralPage.h"
#include "schedule/SchedulePage.h"
#include "settings/GlobalSettings.h"
#include "tray/IconsPage.h"

#include <cstdint>
#include <vector>

namespace
{

// A page with the index that LastPropPage gives it. The sheet holds the
// pages that exist, in index order; an index of a page that is not there
// opens the first.
struct CIndexedPage
{
    std::uint32_t index;
    PROPSHEETPAGEA page;
};

UINT StartPosition(const std::vector<CIndexedPage>& pages)
{
    for (UINT position = 0; position < pages.size(); ++position)
        if (pages[position].index == g_settings.LastPropPage)
            return position;
    return 0;
}

} // namespace

void ShowOptionsSheet(HWND owner, const COptionsProgram& program)
{
    const std::vector<CIndexedPage> indexed = {
        {kSchedulePageIndex, SchedulePage(program.openSettings, program.saveSettings)},
        {kNotificationPageIndex, NotificationPage(program.saveSettings, program.envelopeOptions)},
        {kIconsPageIndex, IconsPage(owner, program.saveSettings)},
        {kCustomPageIndex, CustomPage(program.saveSettings)},
        {kGeneralPageIndex, GeneralPage(program)},
    };
    std::vector<PROPSHEETPAGEA> pages;
    for (const CIndexedPage& page : indexed)
        pages.push_back(page.page);
    ShowPropertySheet(owner, "Quorbinet Properties", pages.data(), static_cast<UINT>(pages.size()),
                      StartPosition(indexed));
}
