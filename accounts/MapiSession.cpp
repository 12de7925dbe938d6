/*
 * Runs one Simple MAPI session: logon, a walk over the unread messages, reading, deleting, sending
 * and logoff. Logon stores the session handle, and the other operations reach the library through
 * LiveMapi, which gives null without a handle or a loaded library. FetchNextHeader remembers the
 * last id found and continues from it; the ids it returns are what FetchText and DeleteMessage
 * take. A message that was read belongs to the library's memory, and CReadMessage gives it back.
 */
#include "accounts/MapiSession.h"

#include "accounts/MapiHeader.h"
#include "base/LogSink.h"
#include "protocols/MessageException.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

constexpr char kLogonError[] = "Mapi Login Error - error code ";
constexpr char kNotLoaded[] = "Mapi Login Error - the MAPI library is not loaded";
constexpr char kListError[] = "Error listing MAPI Mail messages - error code ";
constexpr char kRepeatedMessage[] =
    "Error listing MAPI Mail messages - the mail system gave one message twice";
constexpr char kReadError[] = "Error reading MAPI Mail message - error code ";
constexpr char kDeleteError[] = "Error Deleting MAPI Mail message - error code ";
constexpr char kSendError[] = "Error Sending Mail MAPI error code ";

std::string WithCode(const char* text, std::uint32_t code)
{
    return text + std::to_string(code);
}

std::uintptr_t UiParam(OwnerWindow owner)
{
    return reinterpret_cast<std::uintptr_t>(owner);
}

// Simple MAPI takes its texts as writable even where it only reads them.
std::string Writable(const char* text)
{
    // Null becomes an empty text. Callers keep the result in a named variable, since the library
    // gets a pointer into it.
    return text != nullptr ? text : "";
}

// A message that MAPIReadMail gave, freed with MAPIFreeBuffer.
class CReadMessage
{
  public:
    CReadMessage(const CSimpleMapi* library, MapiMessage* read) : mapi(library), message(read) {}
    ~CReadMessage()
    {
        if (message != nullptr)
            mapi->MAPIFreeBuffer(message);
    }
    // A second copy would free the same message again.
    CReadMessage(const CReadMessage&) = delete;
    CReadMessage& operator=(const CReadMessage&) = delete;

    const MapiMessage& operator*() const { return *message; }

  private:
    const CSimpleMapi* mapi;
    MapiMessage* message;
};

} // namespace

CMapiSession::~CMapiSession()
{
    // Works only while the library is loaded, so CMapiAccount::Shutdown drops its sessions before
    // it calls UnloadMapi.
    Logoff(nullptr);
}

const CSimpleMapi* CMapiSession::LiveMapi() const
{
    return handle != 0 ? LoadedMapi() : nullptr;
}

std::uint32_t CMapiSession::ReadMessage(const char* id, MapiMessage*& message) const
{
    message = nullptr;
    const CSimpleMapi* mapi = LiveMapi();
    if (mapi == nullptr)
        return MAPI_E_INVALID_SESSION;
    std::string messageId = Writable(id);
    MapiMessage* read = nullptr;
    const std::uint32_t result =
        mapi->MAPIReadMail(handle, 0, messageId.data(), MAPI_PEEK | MAPI_SUPPRESS_ATTACH, 0, &read);
    if (result != SUCCESS_SUCCESS)
        return result;
    // Success without a message counts as a failure, so that callers can dereference what a
    // successful read gave them.
    if (read == nullptr)
        return MAPI_E_FAILURE;
    message = read;
    return SUCCESS_SUCCESS;
}

int CMapiSession::FetchNextHeader(int* start, char* uid, char* author, char* subject, char* date, int* size)
{
    if (*start)
    {
        *start = 0;
        foundId[0] = '\0';
    }
    // The next call to the library overwrites foundId, and the test for a repeated message needs
    // the earlier id. An empty seed starts at the first message.
    std::memcpy(seedId, foundId, sizeof seedId);
    const CSimpleMapi* mapi = LiveMapi();
    if (mapi == nullptr)
        return 0;
    const std::uint32_t found =
        mapi->MAPIFindNext(handle, 0, nullptr, seedId, MAPI_LONG_MSGID | MAPI_UNREAD_ONLY, 0, foundId);
    if (found == MAPI_E_NO_MESSAGES)
        return 0;
    if (found != SUCCESS_SUCCESS)
        throw CMessageException(GeneralMapiError, WithCode(kListError, found).c_str());
    // Makes sure that strcmp below finds an end.
    foundId[sizeof foundId - 1] = '\0';
    // A library that ignored the seed would hold the check for ever.
    if (seedId[0] != '\0' && std::strcmp(seedId, foundId) == 0)
        throw CMessageException(GeneralMapiError, kRepeatedMessage);
    const CHeaderOutputs header{uid, author, subject, date, size};
    ClearHeader(header);
    MapiMessage* read = nullptr;
    // The walk has already moved on to this id, so an unreadable message is returned with empty
    // fields; a 0 would end the walk and hide the messages after it.
    if (ReadMessage(foundId, read) != SUCCESS_SUCCESS)
        return 1;
    const CReadMessage message(mapi, read);
    BuildMapiHeader(*message, foundId, header);
    return 1;
}

int CMapiSession::FetchText(int maxLines, const char* uid, std::string& text, int size)
{
    text.clear();
    MapiMessage* read = nullptr;
    const std::uint32_t result = ReadMessage(uid, read);
    if (result != SUCCESS_SUCCESS)
    {
        log.AddError(WithCode(kReadError, result).c_str());
        return 0;
    }
    const CReadMessage message(LiveMapi(), read);
    const char* note = (*message).lpszNoteText;
    // size counts the terminator: with size 5, "abcdefg" gives "abcd". Sizes of 1 or less leave
    // the text empty, which also keeps a negative size away from the unsigned cast.
    if (note != nullptr && size > 1)
        text.assign(note, std::min<std::size_t>(std::strlen(note), static_cast<std::size_t>(size) - 1));
    return 1;
}

int CMapiSession::DeleteMessage(const char* uid)
{
    const CSimpleMapi* mapi = LiveMapi();
    std::string messageId = Writable(uid);
    const std::uint32_t result =
        mapi != nullptr ? mapi->MAPIDeleteMail(handle, 0, messageId.data(), 0, 0) : MAPI_E_INVALID_SESSION;
    if (result != SUCCESS_SUCCESS)
    {
        log.AddError(WithCode(kDeleteError, result).c_str());
        return 0;
    }
    return 1;
}

void CMapiSession::Logon(OwnerWindow owner, const char* profile, const char* password, bool forceDownload)
{
    // LiveMapi would give null here, as there is no handle before the logon.
    const CSimpleMapi* mapi = LoadedMapi();
    if (mapi == nullptr)
        throw CMessageException(MapiLoginError, kNotLoaded);
    std::string profileName = Writable(profile);
    std::string secret = Writable(password);
    // MAPI_NEW_SESSION asks for a session apart from any shared one, so that logging off here does
    // not end another's.
    const std::uint32_t flags = MAPI_LOGON_UI | MAPI_NEW_SESSION | (forceDownload ? MAPI_FORCE_DOWNLOAD : 0);
    MapiSessionHandle opened = 0;
    const std::uint32_t result =
        mapi->MAPILogon(UiParam(owner), profileName.data(), secret.data(), flags, 0, &opened);
    // Overwrites the copied password before the result is examined, so the step is reached on
    // success, cancellation and failure alike.
    std::fill(secret.begin(), secret.end(), '\0');
    // A cancelled logon neither throws nor sets the handle; on a fresh session LiveMapi then stays
    // null and the walk ends at once.
    if (result == SUCCESS_SUCCESS)
        handle = opened;
    else if (result != MAPI_USER_ABORT)
        throw CMessageException(MapiLoginError, WithCode(kLogonError, result).c_str());
}

void CMapiSession::Logoff(OwnerWindow owner)
{
    if (const CSimpleMapi* mapi = LiveMapi())
        mapi->MAPILogoff(handle, UiParam(owner), 0, 0);
    // Cleared even when the library is gone, so a second Logoff does nothing.
    handle = 0;
}

int CMapiSession::SendMail(OwnerWindow owner, const char* recipients, const char* subject, const char* body)
{
    // These copies must live until MAPISendMail returns, because the message holds pointers into
    // them.
    std::string recipientName = Writable(recipients);
    std::string subjectText = Writable(subject);
    std::string noteText = Writable(body);
    MapiRecipDesc recipient = {};
    recipient.ulRecipClass = MAPI_TO;
    recipient.lpszName = recipientName.data();
    MapiMessage message = {};
    message.lpszSubject = subjectText.data();
    message.lpszNoteText = noteText.data();
    // Without a recipient the message goes out with a count of 0, and the user can enter one in
    // the dialog.
    if (!recipientName.empty())
    {
        message.nRecipCount = 1;
        message.lpRecips = &recipient;
    }
    const CSimpleMapi* mapi = LiveMapi();
    const std::uint32_t result = mapi != nullptr
                                     ? mapi->MAPISendMail(handle, UiParam(owner), &message, MAPI_DIALOG, 0)
                                     : MAPI_E_INVALID_SESSION;
    // Closing the dialog without sending is the user's choice, so it is not logged and gives 1 as
    // a sent message does.
    if (result != SUCCESS_SUCCESS && result != MAPI_USER_ABORT)
    {
        log.AddError(WithCode(kSendError, result).c_str());
        return 0;
    }
    return 1;
}
