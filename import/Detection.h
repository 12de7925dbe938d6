// Which of the known mail programs are installed, and the import of one's
// settings into an account. Vendor indexes are those of g_mailVendors.
#ifndef QUORBINET_IMPORT_DETECTION_H
#define QUORBINET_IMPORT_DETECTION_H

#include "accounts/MailAccount.h"
#include "import/ImportPlatform.h"
#include "settings/ItemList.h"

#include <cstdint>
#include <string>

// True when the key that proves the vendor's program installed opens. MAPI,
// POP3 and IMAP, and any index outside the table, are never installed.
bool IsMailProgramInstalled(CImportPlatform& platform, std::int32_t vendor);

// Runs the vendor's importer on account; nothing for a vendor without one, or
// for an account of another kind than the vendor's.
void ImportMailProgramSettings(CImportPlatform& platform, OwnerWindow owner, CMailAccount& account,
                               std::int32_t vendor);

// The installed Netscape's version as its importer takes it: "CurrentVersion"
// when there is one, else the subkey of the largest leading number. Empty
// when Netscape's key does not open.
std::string NetscapeVersion(const CSettingsKey& navigator);

// Appends to candidates (which owns its items) one new account of the
// vendor's kind, named after it, for each installed program, each put in
// front of those before. False when an account could not be made.
bool CollectDetectedAccounts(CImportPlatform& platform, CItemList& candidates);

// The last steps of Auto Detect on the chosen account: the import, DialOption
// from the connection found, and the message that asks for a review.
void ImportDetectedAccount(CImportPlatform& platform, OwnerWindow owner, CMailAccount& account);

// The mail programs as CMailAccount::SetUpNew asks them, on platform.
class CImportingSettings : public CMailProgramSettings
{
  public:
    explicit CImportingSettings(CImportPlatform& host) : platform(host) {}

    bool IsInstalled(std::int32_t vendor) override;
    bool ConfirmUse(OwnerWindow owner, const char* vendorName) override;
    void Import(OwnerWindow owner, CMailAccount& account, std::int32_t vendor) override;

  private:
    CImportPlatform& platform;
};

#endif
