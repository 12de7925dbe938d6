// One importer per mail program. The MAPI importers fill a MAPI account, the
// others the server settings of a POP3 account.
#ifndef QUORBINET_IMPORT_IMPORTERS_H
#define QUORBINET_IMPORT_IMPORTERS_H

#include "import/MailImporter.h"

#include <string>

class CMapiAccount;
class CServerSettings;

// The dial-up connection and the default messaging profile.
class CMapiImporter : public CMailImporter
{
  public:
    CMapiImporter(CImportPlatform& platform, OwnerWindow owner, CMapiAccount& account);
    void Import() override;

  protected:
    void ImportMapiSettings();

  private:
    CMapiAccount& mapi;
};

// Windows Messaging and MS Exchange.
class CExchangeImporter : public CMapiImporter
{
  public:
    using CMapiImporter::CMapiImporter;
    void Import() override;
};

class COutlookImporter : public CMapiImporter
{
  public:
    using CMapiImporter::CMapiImporter;
    void Import() override;
};

// Sets the standard ports when made: the program read may store none.
class CPop3Importer : public CMailImporter
{
  public:
    CPop3Importer(CImportPlatform& platform, OwnerWindow owner, CMailAccount& account,
                  CServerSettings& server);
    void Import() override;

  protected:
    CServerSettings& server;
};

// MS Internet Mail & News.
class CInternetMailImporter : public CPop3Importer
{
  public:
    using CPop3Importer::CPop3Importer;
    void Import() override;
};

class COutlookExpressImporter : public CPop3Importer
{
  public:
    using CPop3Importer::CPop3Importer;
    void Import() override;

  private:
    void ImportAccount(const CSettingsKey& key);
};

class CEudoraImporter : public CPop3Importer
{
  public:
    using CPop3Importer::CPop3Importer;
    void Import() override;

  private:
    void ImportIniFile(const char* path);
};

class CPegasusImporter : public CPop3Importer
{
  public:
    using CPop3Importer::CPop3Importer;
    void Import() override;
};

// Netscape, of the version named when it is made.
class CNetscapeImporter : public CPop3Importer
{
  public:
    CNetscapeImporter(CImportPlatform& platform, OwnerWindow owner, CMailAccount& account,
                      CServerSettings& server, const char* version);
    void Import() override {}

  protected:
    // The program at path, opened on its mail window.
    void TakeNetscapeProgram(const std::string& path);

    std::string version;
};

class CNetscape4Importer : public CNetscapeImporter
{
  public:
    using CNetscapeImporter::CNetscapeImporter;
    void Import() override;

  private:
    void ImportPreferences(const std::string& path);
};

class CNetscape3Importer : public CNetscapeImporter
{
  public:
    using CNetscapeImporter::CNetscapeImporter;
    void Import() override;
};

#endif
