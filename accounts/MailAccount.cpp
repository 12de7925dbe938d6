#include "accounts/MailAccount.h"

#include <cstdio>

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

int CMailAccount::SetUpNew(OwnerWindow owner)
{
    std::snprintf(Name, sizeof Name, "%s Mail Account", VendorName(MailVendor));
    return 1;
}

int CMailAccount::EditProperties(OwnerWindow owner)
{
    return 0;
}

int CMailAccount::Initialise()
{
    return 0;
}

int CMailAccount::Shutdown()
{
    return 0;
}

CMailbox* CMailAccount::OpenMailbox(OwnerWindow owner, int localCheck)
{
    return nullptr;
}

CMailbox* CMailAccount::OpenMailboxForCommand(OwnerWindow owner, int flag)
{
    return OpenMailbox(owner, flag);
}

void CMailAccount::CloseMailbox() {}

void CMailAccount::Disconnect() {}

int CMailAccount::SendMail(OwnerWindow owner, const char* recipients, const char* subject, const char* body,
                           int quiet)
{
    return 0;
}

CDialSettings* CMailAccount::GetDialSettings()
{
    return &dialSettings;
}

int CMailAccount::GetConnectionState(int* usesDialUp, int* connected)
{
    return 0;
}

int CMailAccount::Dial(int* connected, int* dialledHere, int singleTry)
{
    return 0;
}

void CMailAccount::HangUp() {}

int CMailAccount::EnsureConnected(OwnerWindow owner, const char* caption)
{
    return 0;
}

void CMailAccount::SetDialOption(std::int32_t option)
{
    DialOption = option;
    dialSettings.ConnectionType = option == DialLanConnection ? 0 : 1;
}
