/*
 * Finds installed mail programs by their registry keys and runs the matching importer on an
 * account. A vendor index links the tables: kDetectionKeys says which key proves the program
 * present, and g_mailVendors says whether the account must be a MAPI or a POP3 one.
 * CollectDetectedAccounts makes a named account per program found, and ImportDetectedAccount later
 * fills the one chosen, reading the vendor back from MailVendor. CImportingSettings offers the
 * same check and import behind the CMailProgramSettings interface.
 */
#include "import/Detection.h"

#include "accounts/AccountList.h"
#include "accounts/MapiAccount.h"
#include "accounts/ServerSettings.h"
#include "import/Importers.h"

#include <cstdio>
#include <memory>

namespace
{

constexpr char kMicrosoftKey[] = "SOFTWARE\\Microsoft";

struct CDetectionKey
{
    RegistryRoot root;
    const char* path;
    // Tried when path does not open; may be null.
    const char* otherPath;
};

// By vendor index; null paths for the vendors that are never detected.
const CDetectionKey kDetectionKeys[kMailVendorCount] = {
    {LocalMachineRoot, "SOFTWARE\\Clients\\mail\\Exchange", kMicrosoftKey},
    {LocalMachineRoot, "SOFTWARE\\Microsoft\\Office\\8.0\\Outlook", nullptr},
    {LocalMachineRoot, "SOFTWARE\\Microsoft\\Outlook Express", nullptr},
    {LocalMachineRoot, "SOFTWARE\\Clients\\mail\\Exchange", kMicrosoftKey},
    {LocalMachineRoot, "SOFTWARE\\Clients\\mail\\Internet Mail and News", nullptr},
    {LocalMachineRoot, "SOFTWARE\\Clients\\mail\\Eudora", nullptr},
    {CurrentUserRoot, "Software\\Pegasus Mail", nullptr},
    {LocalMachineRoot, "SOFTWARE\\Netscape\\Netscape Navigator", nullptr},
    {LocalMachineRoot, nullptr, nullptr},
    {LocalMachineRoot, nullptr, nullptr},
    {LocalMachineRoot, nullptr, nullptr},
};

// These are row numbers of kDetectionKeys and g_mailVendors, so they must change together with the
// order of both tables.
enum VendorIndex
{
    WindowsMessagingVendor = 0,
    OutlookVendor = 1,
    OutlookExpressVendor = 2,
    ExchangeVendor = 3,
    InternetMailVendor = 4,
    EudoraVendor = 5,
    PegasusVendor = 6,
    NetscapeVendor = 7,
};

bool KeyOpens(CImportPlatform& platform, RegistryRoot root, const char* path)
{
    return path != nullptr && platform.OpenKey(root, path) != nullptr;
}

// The number a subkey name starts with; 0 without leading digits. Large
// numbers stop growing rather than overflow.
unsigned long LeadingNumber(const std::string& name)
{
    constexpr unsigned long kLargest = 1000000000;
    unsigned long number = 0;
    for (const char c : name)
    {
        // The first other character ends the number: "4.7" gives 4, and "Users" gives 0, which
        // NetscapeVersion does not keep.
        if (c < '0' || c > '9')
            break;
        number = number < kLargest ? number * 10 + static_cast<unsigned long>(c - '0') : kLargest;
    }
    return number;
}

// Taking an rvalue lets callers build the importer in the argument; the call through the reference
// is virtual, so the derived Import runs while the temporary is alive.
void RunImporter(CMailImporter&& importer)
{
    importer.Import();
}

void ImportNetscape(CImportPlatform& platform, OwnerWindow owner, CMailAccount& account,
                    CServerSettings& server)
{
    std::unique_ptr<CSettingsKey> navigator =
        platform.OpenKey(LocalMachineRoot, "SOFTWARE\\Netscape\\Netscape Navigator");
    if (navigator == nullptr)
        navigator = platform.OpenKey(LocalMachineRoot, "SOFTWARE\\Netscape\\Netscape Navigator Gold");
    if (navigator == nullptr)
        return;
    char current[20];
    // NetscapeVersion does not tell whether its text came from the value or from a subkey name, so
    // this read separates the two cases: version 4 is expected with the value, version 3 without
    // it.
    const bool hasCurrent = ReadImportedText(*navigator, "CurrentVersion", current);
    const std::string version = NetscapeVersion(*navigator);
    // CurrentVersion "4.04" runs the version 4 importer; no such value but a subkey "3.0" runs the
    // version 3 one. An empty version has a zero character at index 0 and falls through to the
    // message.
    if (hasCurrent && version[0] == '4')
        RunImporter(CNetscape4Importer(platform, owner, account, server, version.c_str()));
    else if (!hasCurrent && version[0] == '3')
        RunImporter(CNetscape3Importer(platform, owner, account, server, version.c_str()));
    else
        platform.ShowMessage(owner, "Unrecognized Netscape version", kSetDefaultsCaption);
}

void ImportMapi(CImportPlatform& platform, OwnerWindow owner, CMapiAccount& account, std::int32_t vendor)
{
    if (vendor == WindowsMessagingVendor || vendor == ExchangeVendor)
        RunImporter(CExchangeImporter(platform, owner, account));
    else if (vendor == OutlookVendor)
        RunImporter(COutlookImporter(platform, owner, account));
}

void ImportPop3(CImportPlatform& platform, OwnerWindow owner, CMailAccount& account, CServerSettings& server,
                std::int32_t vendor)
{
    switch (vendor)
    {
    case OutlookExpressVendor:
        RunImporter(COutlookExpressImporter(platform, owner, account, server));
        break;
    case InternetMailVendor:
        RunImporter(CInternetMailImporter(platform, owner, account, server));
        break;
    case EudoraVendor:
        RunImporter(CEudoraImporter(platform, owner, account, server));
        break;
    case PegasusVendor:
        RunImporter(CPegasusImporter(platform, owner, account, server));
        break;
    case NetscapeVendor:
        ImportNetscape(platform, owner, account, server);
        break;
    default:
        break;
    }
}

} // namespace

bool IsMailProgramInstalled(CImportPlatform& platform, std::int32_t vendor)
{
    if (vendor < 0 || vendor >= kMailVendorCount)
        return false;
    const CDetectionKey& key = kDetectionKeys[vendor];
    // A null path counts as not opening, so a row with two nulls is never installed; otherPath is
    // tried only when path fails.
    return KeyOpens(platform, key.root, key.path) || KeyOpens(platform, key.root, key.otherPath);
}

std::string NetscapeVersion(const CSettingsKey& navigator)
{
    char current[20] = {};
    if (ReadImportedText(navigator, "CurrentVersion", current))
        return current;
    constexpr std::size_t kLongestName = 49;
    std::string kept;
    unsigned long keptNumber = 0;
    for (const std::string& name : navigator.SubkeyNames())
    {
        const unsigned long number = LeadingNumber(name);
        // Strictly greater, so of two names with the same number the first stays: "3.0" followed
        // by "3.01" keeps "3.0". Starting from 0 also drops names without leading digits, and no
        // match leaves kept empty.
        if (name.size() <= kLongestName && number > keptNumber)
        {
            kept = name;
            keptNumber = number;
        }
    }
    return kept;
}

void ImportMailProgramSettings(CImportPlatform& platform, OwnerWindow owner, CMailAccount& account,
                               std::int32_t vendor)
{
    if (vendor < 0 || vendor >= kMailVendorCount)
        return;
    if (g_mailVendors[vendor].kind == MailSystemMapi)
    {
        if (auto* mapi = dynamic_cast<CMapiAccount*>(&account))
            ImportMapi(platform, owner, *mapi, vendor);
    }
    else if (g_mailVendors[vendor].kind == MailSystemPop3)
    {
        // account and *server are two views of the same object: the importers write the common
        // fields through one and the server fields through the other.
        if (auto* server = dynamic_cast<CServerSettings*>(&account))
            ImportPop3(platform, owner, account, *server, vendor);
    }
}

bool CollectDetectedAccounts(CImportPlatform& platform, CItemList& candidates)
{
    for (std::int32_t vendor = 0; vendor < kMailVendorCount; ++vendor)
    {
        const std::int32_t kind = g_mailVendors[vendor].kind;
        if (kind < MailSystemMapi || kind > MailSystemImap || !IsMailProgramInstalled(platform, vendor))
            continue;
        CMailAccount* account = CreateAccount(kind);
        if (account == nullptr)
            return false;
        // ImportDetectedAccount reads this back to pick the importer, so it must be set before the
        // account is handed on.
        account->MailVendor = vendor;
        std::snprintf(account->Name, sizeof account->Name, "%s Mail Account", VendorName(vendor));
        // Adding at the head reverses the table order: programs found at 1 and 5 end up as 5, 1.
        candidates.AddHead(account);
    }
    return true;
}

void ImportDetectedAccount(CImportPlatform& platform, OwnerWindow owner, CMailAccount& account)
{
    ImportMailProgramSettings(platform, owner, account, account.MailVendor);
    // Has to follow the import, which can change ConnectionType: nonzero selects dialling before
    // checking, zero the LAN connection.
    account.SetDialOption(account.dialSettings.ConnectionType != 0 ? DialBeforeChecking : DialLanConnection);
    platform.ShowMessage(
        nullptr,
        "Settings imported successfully.  Please review -- you may have to fill in a password on "
        "the Mailbox Setup screen in order for Quorbinet to detect mail properly.",
        "Quorbinet");
}

bool CImportingSettings::IsInstalled(std::int32_t vendor)
{
    return IsMailProgramInstalled(platform, vendor);
}

bool CImportingSettings::ConfirmUse(OwnerWindow owner, const char* vendorName)
{
    char question[128];
    // A long vendor name cuts the question short, but snprintf still ends the text.
    std::snprintf(question, sizeof question, "Quorbinet has found settings for %s. Do you want to use them?",
                  vendorName);
    return platform.Confirm(owner, question, "Quorbinet");
}

void CImportingSettings::Import(OwnerWindow owner, CMailAccount& account, std::int32_t vendor)
{
    ImportMailProgramSettings(platform, owner, account, vendor);
}
