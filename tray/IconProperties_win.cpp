/*
 * Shows one icon's three property pages in a modal sheet, after asking for the icon's password if
 * it has one.
 */
#include "tray/IconProperties.h"

#include "base/PropertySheet.h"

#include <string>

void ShowIconProperties(HWND owner, CTrayIcon& edited)
{
    if (edited.Password[0] != '\0' && !edited.AskPassword(owner))
        return;
    const std::string caption = std::string(edited.Name) + " Properties";
    const PROPSHEETPAGEA pages[] = {IconGeneralPage(edited), IconSecurityPage(edited), IconMousePage(edited)};
    ShowPropertySheet(owner, caption.c_str(), pages, sizeof pages / sizeof pages[0], 0);
}
