#include "accounts/MailAccount.h"

#include <new>

const CMailVendor g_mailVendors[kMailVendorCount + 1] = {
    {"Windows Messaging", MailSystemMapi},
    {"Outlook", MailSystemMapi},
    {"Outlook Express", MailSystemPop3},
    {"MS Exchange", MailSystemMapi},
    {"MS Internet Mail & News", MailSystemPop3},
    {"Eudora", MailSystemPop3},
    {"Pegasus", MailSystemPop3},
    {"Netscape", MailSystemPop3},
    {"MAPI", MailSystemMapi},
    {"POP3", MailSystemPop3},
    {"IMAP", MailSystemImap},
    {nullptr, -1},
};

// MailVendor comes from the registry and may hold any number.
const char* VendorName(std::int32_t vendor)
{
    if (vendor < 0 || vendor >= kMailVendorCount)
        return "Unknown";
    return g_mailVendors[vendor].name;
}

CDialSettings* CMailAccount::GetDialSettings()
{
    return &dialSettings;
}

void CMailAccount::SetDialOption(std::int32_t option)
{
    DialOption = option;
    dialSettings.ConnectionType = option == DialLanConnection ? 0 : 1;
}

CMailAccount* CreateAccount(std::int32_t kind)
{
    switch (kind)
    {
    case MailSystemMapi:
        return new (std::nothrow) CMapiAccount;
    case MailSystemPop3:
        return new (std::nothrow) CPop3Account;
    case MailSystemImap:
        return new (std::nothrow) CImapAccount;
    default:
        return nullptr;
    }
}
