// Simple MAPI as a mail system's library exports it: the structures, flags
// and results of Microsoft's published interface and the twelve entry points,
// with the process-wide table through which the MAPI accounts call them.
//
// The declarations are the program's own, in the published layout, so that
// the code above them also builds and is tested where there is no Windows.
#ifndef QUORBINET_ACCOUNTS_SIMPLEMAPI_H
#define QUORBINET_ACCOUNTS_SIMPLEMAPI_H

#include <cstdint>

#ifdef _WIN32
#define MAPI_CALL __stdcall
#else
#define MAPI_CALL
#endif

// A logon of the mail system; 0 for none.
using MapiSessionHandle = std::uintptr_t;

struct MapiFileDesc
{
    std::uint32_t ulReserved;
    std::uint32_t flFlags;
    std::uint32_t nPosition;
    char* lpszPathName;
    char* lpszFileName;
    void* lpFileType;
};

struct MapiRecipDesc
{
    std::uint32_t ulReserved;
    std::uint32_t ulRecipClass;
    char* lpszName;
    char* lpszAddress;
    std::uint32_t ulEIDSize;
    void* lpEntryID;
};

struct MapiMessage
{
    std::uint32_t ulReserved;
    char* lpszSubject;
    char* lpszNoteText;
    char* lpszMessageType;
    // "YYYY/MM/DD HH:MM", local time.
    char* lpszDateReceived;
    char* lpszConversationID;
    std::uint32_t flFlags;
    MapiRecipDesc* lpOriginator;
    std::uint32_t nRecipCount;
    MapiRecipDesc* lpRecips;
    std::uint32_t nFileCount;
    MapiFileDesc* lpFiles;
};

// Recipient classes.
constexpr std::uint32_t MAPI_ORIG = 0;
constexpr std::uint32_t MAPI_TO = 1;
constexpr std::uint32_t MAPI_CC = 2;
constexpr std::uint32_t MAPI_BCC = 3;

// MAPILogon, MAPISendMail.
constexpr std::uint32_t MAPI_LOGON_UI = 0x00000001;
constexpr std::uint32_t MAPI_NEW_SESSION = 0x00000002;
constexpr std::uint32_t MAPI_DIALOG = 0x00000008;
constexpr std::uint32_t MAPI_FORCE_DOWNLOAD = 0x00001000;
constexpr std::uint32_t MAPI_PASSWORD_UI = 0x00020000;
// MAPIFindNext.
constexpr std::uint32_t MAPI_UNREAD_ONLY = 0x00000020;
constexpr std::uint32_t MAPI_GUARANTEE_FIFO = 0x00000100;
constexpr std::uint32_t MAPI_LONG_MSGID = 0x00004000;
// MAPIReadMail.
constexpr std::uint32_t MAPI_ENVELOPE_ONLY = 0x00000040;
constexpr std::uint32_t MAPI_PEEK = 0x00000080;
constexpr std::uint32_t MAPI_BODY_AS_FILE = 0x00000200;
constexpr std::uint32_t MAPI_SUPPRESS_ATTACH = 0x00000800;

// Results.
constexpr std::uint32_t SUCCESS_SUCCESS = 0;
constexpr std::uint32_t MAPI_USER_ABORT = 1;
constexpr std::uint32_t MAPI_E_FAILURE = 2;
constexpr std::uint32_t MAPI_E_LOGIN_FAILURE = 3;
constexpr std::uint32_t MAPI_E_NO_MESSAGES = 16;
constexpr std::uint32_t MAPI_E_INVALID_MESSAGE = 17;
constexpr std::uint32_t MAPI_E_INVALID_SESSION = 19;
constexpr std::uint32_t MAPI_E_NOT_SUPPORTED = 26;

// The room a message id takes with MAPI_LONG_MSGID, terminator included.
constexpr int kMapiLongIdSize = 512;

// The entry points, as the published interface declares them.
typedef std::uint32_t(MAPI_CALL MapiLogonFunction)(std::uintptr_t uiParam, char* profileName, char* password,
                                                   std::uint32_t flags, std::uint32_t reserved,
                                                   MapiSessionHandle* session);
typedef std::uint32_t(MAPI_CALL MapiLogoffFunction)(MapiSessionHandle session, std::uintptr_t uiParam,
                                                    std::uint32_t flags, std::uint32_t reserved);
typedef std::uint32_t(MAPI_CALL MapiSendMailFunction)(MapiSessionHandle session, std::uintptr_t uiParam,
                                                      MapiMessage* message, std::uint32_t flags,
                                                      std::uint32_t reserved);
typedef std::uint32_t(MAPI_CALL MapiSendDocumentsFunction)(std::uintptr_t uiParam, char* delimiter,
                                                           char* filePaths, char* fileNames,
                                                           std::uint32_t reserved);
typedef std::uint32_t(MAPI_CALL MapiFindNextFunction)(MapiSessionHandle session, std::uintptr_t uiParam,
                                                      char* messageType, char* seedMessageId,
                                                      std::uint32_t flags, std::uint32_t reserved,
                                                      char* messageId);
typedef std::uint32_t(MAPI_CALL MapiReadMailFunction)(MapiSessionHandle session, std::uintptr_t uiParam,
                                                      char* messageId, std::uint32_t flags,
                                                      std::uint32_t reserved, MapiMessage** message);
typedef std::uint32_t(MAPI_CALL MapiSaveMailFunction)(MapiSessionHandle session, std::uintptr_t uiParam,
                                                      MapiMessage* message, std::uint32_t flags,
                                                      std::uint32_t reserved, char* messageId);
typedef std::uint32_t(MAPI_CALL MapiDeleteMailFunction)(MapiSessionHandle session, std::uintptr_t uiParam,
                                                        char* messageId, std::uint32_t flags,
                                                        std::uint32_t reserved);
typedef std::uint32_t(MAPI_CALL MapiFreeBufferFunction)(void* buffer);
typedef std::uint32_t(MAPI_CALL MapiAddressFunction)(MapiSessionHandle session, std::uintptr_t uiParam,
                                                     char* caption, std::uint32_t editFields, char* labels,
                                                     std::uint32_t recipientCount, MapiRecipDesc* recipients,
                                                     std::uint32_t flags, std::uint32_t reserved,
                                                     std::uint32_t* newRecipientCount,
                                                     MapiRecipDesc** newRecipients);
typedef std::uint32_t(MAPI_CALL MapiDetailsFunction)(MapiSessionHandle session, std::uintptr_t uiParam,
                                                     MapiRecipDesc* recipient, std::uint32_t flags,
                                                     std::uint32_t reserved);
typedef std::uint32_t(MAPI_CALL MapiResolveNameFunction)(MapiSessionHandle session, std::uintptr_t uiParam,
                                                         char* name, std::uint32_t flags,
                                                         std::uint32_t reserved, MapiRecipDesc** recipient);

// The entry points of the loaded library, in the order they are looked up.
struct CSimpleMapi
{
    MapiLogonFunction* MAPILogon;
    MapiLogoffFunction* MAPILogoff;
    MapiSendMailFunction* MAPISendMail;
    MapiSendDocumentsFunction* MAPISendDocuments;
    MapiFindNextFunction* MAPIFindNext;
    MapiReadMailFunction* MAPIReadMail;
    MapiSaveMailFunction* MAPISaveMail;
    MapiDeleteMailFunction* MAPIDeleteMail;
    MapiFreeBufferFunction* MAPIFreeBuffer;
    MapiAddressFunction* MAPIAddress;
    MapiDetailsFunction* MAPIDetails;
    MapiResolveNameFunction* MAPIResolveName;
};

// One library serves every MAPI account of the process, counted by its users.
// While the count is above 0 a load only adds a user and the file is not
// looked at, so a second account naming another file shares the first one's.
// Otherwise the file is loaded and all twelve entry points looked up; when
// that fails, "Error initializing MAPI." goes to the activity log as an error
// and the result is 0. Nonzero on success.
int LoadMapi(const char* file);
// Takes one user off; the last one frees the library. Returns 1.
int UnloadMapi();
// The entry points while the library is loaded; null otherwise.
const CSimpleMapi* LoadedMapi();

#endif
