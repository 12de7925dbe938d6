// The tests' mail system: the Simple MAPI functions over the folder that a
// logon's profile names. TestMailFolder.h describes the folder.
#include "accounts/SimpleMapi.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// C linkage keeps the C++ parameter types out of the exported names, so a program that loads the
// library can look the functions up by their plain names.
#define MAPI_EXPORT extern "C" __declspec(dllexport)
#else
// Keeps the functions exported even when the library is built with hidden visibility.
#define MAPI_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace fs = std::filesystem;

namespace
{

struct CFlagName
{
    std::uint32_t flag;
    const char* name;
};

// The order of a table is the order of the names in the journal, so moving a row changes the lines
// tests compare. MAPISendMail uses this table too.
const std::vector<CFlagName> kLogonFlags = {{MAPI_LOGON_UI, "MAPI_LOGON_UI"},
                                            {MAPI_NEW_SESSION, "MAPI_NEW_SESSION"},
                                            {MAPI_DIALOG, "MAPI_DIALOG"},
                                            {MAPI_FORCE_DOWNLOAD, "MAPI_FORCE_DOWNLOAD"},
                                            {MAPI_PASSWORD_UI, "MAPI_PASSWORD_UI"}};
const std::vector<CFlagName> kFindFlags = {{MAPI_UNREAD_ONLY, "MAPI_UNREAD_ONLY"},
                                           {MAPI_GUARANTEE_FIFO, "MAPI_GUARANTEE_FIFO"},
                                           {MAPI_LONG_MSGID, "MAPI_LONG_MSGID"}};
const std::vector<CFlagName> kReadFlags = {{MAPI_ENVELOPE_ONLY, "MAPI_ENVELOPE_ONLY"},
                                           {MAPI_PEEK, "MAPI_PEEK"},
                                           {MAPI_BODY_AS_FILE, "MAPI_BODY_AS_FILE"},
                                           {MAPI_SUPPRESS_ATTACH, "MAPI_SUPPRESS_ATTACH"}};

// "0" for none; a bit without a name in hexadecimal.
std::string FlagNames(std::uint32_t flags, const std::vector<CFlagName>& names)
{
    // Each named bit found is written and then cleared, so what remains at the end has no name:
    // MAPI_PEEK together with bit 0x4, looked up in kReadFlags, gives "MAPI_PEEK|0x4".
    std::string text;
    for (const CFlagName& name : names)
    {
        if ((flags & name.flag) == 0)
            continue;
        text += (text.empty() ? "" : "|") + std::string(name.name);
        flags &= ~name.flag;
    }
    if (flags != 0)
    {
        std::ostringstream rest;
        rest << std::hex << "0x" << flags;
        text += (text.empty() ? "" : "|") + rest.str();
    }
    return text.empty() ? "0" : text;
}

std::string FileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The number a steering file holds, when it is there.
bool SteeringResult(const fs::path& file, std::uint32_t& result)
{
    // Leaves result as it was when the file is absent, so callers set their default first.
    if (!fs::exists(file))
        return false;
    // A file that is present must begin with a decimal number; std::stoul throws on an empty one.
    result = static_cast<std::uint32_t>(std::stoul(FileText(file)));
    return true;
}

// A message file: its "Name: value" lines, then its note text.
struct CMessageFile
{
    std::map<std::string, std::string> fields;
    // Tells an empty note from a missing one, as note is empty in both cases.
    bool hasNote = false;
    std::string note;
};

CMessageFile ReadMessageFile(const fs::path& file)
{
    const std::string text = FileText(file);
    CMessageFile message;
    // With "Subject: A\n\nHi" the first line ends at 10 and position becomes 11; the line there is
    // empty, position becomes 12, and the note is "Hi".
    std::size_t position = 0;
    while (position < text.size())
    {
        const std::size_t end = text.find('\n', position);
        // Without a further newline the last line runs to the end of the text, and position is
        // then set to the size to end the loop.
        const std::string line = text.substr(position, end == std::string::npos ? end : end - position);
        position = end == std::string::npos ? text.size() : end + 1;
        // The file is read in binary, so a line ending in "\r\n" still holds the '\r' and does not
        // count as empty. Message files need plain '\n' ends.
        if (line.empty())
        {
            message.hasNote = true;
            message.note = text.substr(position);
            break;
        }
        // Only the first ": " splits, so a value may contain another. A line without one is
        // skipped, and of two lines with the same name the later wins.
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos)
            message.fields[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return message;
}

// What MAPIReadMail hands out, alive until MAPIFreeBuffer.
struct CReadMessage
{
    MapiMessage message = {};
    MapiRecipDesc originator = {};
    std::string from, subject, date, note;
    // Lets MAPILogoff count the messages its session still holds.
    MapiSessionHandle session = 0;
};

// The journal numbers the sessions of each folder from 1, so that what it
// shows does not depend on the tests that ran before in the process.
struct CSession
{
    fs::path folder;
    std::string number;
};

// Handles are unique across all folders, while the numbers in the journal count per folder: handle
// 7 may well be session 1 of its folder. Handles start at 1, as lastSession is raised before use.
struct CSystem
{
    MapiSessionHandle lastSession = 0;
    std::map<MapiSessionHandle, CSession> sessions;
    std::map<std::string, int> sessionsOfFolder;
    // The key is the address of the MapiMessage that the caller holds, so MAPIFreeBuffer can find
    // the owner from the bare pointer.
    std::map<void*, std::unique_ptr<CReadMessage>> buffers;
};

// Created at the first call and shared by the exported functions. No lock guards it, so calls must
// not overlap.
CSystem& System()
{
    static CSystem system;
    return system;
}

void Journal(const fs::path& folder, const std::string& line)
{
    // The stream closes at the end of the statement, so the line is in the file before the MAPI
    // call returns and a test can read it at once.
    std::ofstream(folder / "journal", std::ios::app | std::ios::binary) << line << "\n";
}

const CSession* Find(MapiSessionHandle session)
{
    // The pointer handed back leads into the map and holds until MAPILogoff erases the session.
    const auto found = System().sessions.find(session);
    return found != System().sessions.end() ? &found->second : nullptr;
}

// The folder of a call on session, which the journal records as "function
// number details"; null for a session that is not logged on.
const fs::path* Begin(MapiSessionHandle session, const char* function, const std::string& details)
{
    // An unknown session has no folder, so such a call leaves no line anywhere. For a known one
    // the line is written before the work starts, so calls that fail later are in the journal too,
    // as in "MAPIFindNext 1 MAPI_UNREAD_ONLY 0002".
    const CSession* logon = Find(session);
    if (logon == nullptr)
        return nullptr;
    // The parentheses make a std::string first; function and " " alone are two character pointers,
    // which cannot be added.
    Journal(logon->folder, function + (" " + logon->number) + " " + details);
    return &logon->folder;
}

std::vector<std::string> MessageIds(const fs::path& folder, bool unreadOnly)
{
    // A directory is listed in no particular order, so the map sorts the ids. They compare as
    // text: "10" comes before "9", and numbered ids need equal width to be walked in numeric
    // order.
    std::map<std::string, bool> ids;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "messages"))
    {
        const CMessageFile message = ReadMessageFile(entry.path());
        const auto unread = message.fields.find("Unread");
        // A message without an "Unread" line counts as unread; only the exact value "0" makes it
        // read.
        if (!unreadOnly || unread == message.fields.end() || unread->second != "0")
            ids[entry.path().filename().string()] = true;
    }
    std::vector<std::string> sorted;
    for (const auto& id : ids)
        sorted.push_back(id.first);
    return sorted;
}

std::uint32_t FieldResult(const CMessageFile& message, const char* name)
{
    // An absent field gives success, which is zero, so callers return early on a nonzero value
    // only.
    const auto field = message.fields.find(name);
    return field != message.fields.end() ? static_cast<std::uint32_t>(std::stoul(field->second))
                                         : SUCCESS_SUCCESS;
}

// The text is copied into keep, and the returned pointer is good as long as keep lives unchanged.
// Null means the field is absent, which differs from a field with an empty value.
const char* Field(const CMessageFile& message, const char* name, std::string& keep)
{
    const auto field = message.fields.find(name);
    if (field == message.fields.end())
        return nullptr;
    keep = field->second;
    return keep.c_str();
}

#ifdef _WIN32
constexpr WPARAM kConnectButton = 117;
constexpr UINT kSignInTimeoutMs = 10000;

// The press is kept in the window's own user data, which starts at 0, so each new window begins
// unpressed without a global flag.
LRESULT CALLBACK SignInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kConnectButton)
        SetWindowLongPtrA(window, GWLP_USERDATA, 1);
    return DefWindowProcA(window, message, wParam, lParam);
}

// The window "Sign In" until its connect button is pressed; false after the
// time-out.
bool WaitForSignIn()
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = SignInProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "TestMailSystemSignIn";
    // A later sign-in in the same process finds the class registered already; this call then
    // fails, and the window is created from the existing class.
    RegisterClassA(&windowClass);
    // The window is neither created visible nor shown later, so it can be found by its title but
    // does not appear on the screen.
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "Sign In", WS_OVERLAPPED, 0, 0, 100, 100,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
    const UINT_PTR timer = SetTimer(window, 1, kSignInTimeoutMs, nullptr);
    MSG message;
    bool timedOut = false;
    // Takes the messages of the whole thread, not only of this window, so other windows of the
    // thread stay alive during the wait. WM_QUIT or an error ends the loop as well.
    while (GetWindowLongPtrA(window, GWLP_USERDATA) == 0 && !timedOut &&
           GetMessageA(&message, nullptr, 0, 0) > 0)
    {
        // Another window's timer arrives here too, so the window is compared as well as the
        // message.
        timedOut = message.message == WM_TIMER && message.hwnd == window;
        DispatchMessageA(&message);
    }
    // Read before the window is destroyed, and from its flag instead of timedOut, so a press
    // handled just before the time-out still counts.
    const bool pressed = GetWindowLongPtrA(window, GWLP_USERDATA) != 0;
    KillTimer(window, timer);
    DestroyWindow(window);
    return pressed;
}
#endif

} // namespace

MAPI_EXPORT std::uint32_t MAPI_CALL MAPILogon(std::uintptr_t uiParam, char* profileName, char* password,
                                              std::uint32_t flags, std::uint32_t reserved,
                                              MapiSessionHandle* session)
{
    const fs::path folder = profileName != nullptr ? profileName : "";
    // Without a folder there is no journal to write to, so this refusal leaves no line.
    if (folder.empty() || !fs::is_directory(folder))
        return MAPI_E_LOGIN_FAILURE;
    std::string line = "MAPILogon " + FlagNames(flags, kLogonFlags);
    std::uint32_t result = SUCCESS_SUCCESS;
#ifdef _WIN32
    if (fs::exists(folder / "sign-in"))
    {
        const bool pressed = WaitForSignIn();
        // Written before the line of the logon itself, so the journal shows the sign-in first.
        Journal(folder, pressed ? "Sign In pressed" : "Sign In not pressed");
        if (!pressed)
            result = MAPI_E_LOGIN_FAILURE;
    }
#endif
    // A number in logon-result settles the logon alone: it replaces the outcome of the sign-in,
    // and the password is not compared. Otherwise the whole content of the password file must
    // match, so a newline at its end counts; a null password compares as empty.
    if (!SteeringResult(folder / "logon-result", result) && fs::exists(folder / "password") &&
        FileText(folder / "password") != (password != nullptr ? password : ""))
        result = MAPI_E_LOGIN_FAILURE;
    if (result != SUCCESS_SUCCESS)
    {
        Journal(folder, line + " -> " + std::to_string(result));
        return result;
    }
    *session = ++System().lastSession;
    // The folder's text as given is the key, so two spellings of one folder are counted apart.
    const std::string number = std::to_string(++System().sessionsOfFolder[folder.string()]);
    System().sessions[*session] = CSession{folder, number};
    Journal(folder, line + " -> session " + number);
    return SUCCESS_SUCCESS;
}

MAPI_EXPORT std::uint32_t MAPI_CALL MAPILogoff(MapiSessionHandle session, std::uintptr_t uiParam,
                                               std::uint32_t flags, std::uint32_t reserved)
{
    // Begin is not used here, because the count of unfreed messages has to join the same line.
    const CSession* logon = Find(session);
    if (logon == nullptr)
        return MAPI_E_INVALID_SESSION;
    std::size_t unfreed = 0;
    // The messages are only counted. They stay valid after the logoff until MAPIFreeBuffer
    // releases them.
    for (const auto& buffer : System().buffers)
        unfreed += buffer.second->session == session ? 1 : 0;
    Journal(logon->folder, "MAPILogoff " + logon->number +
                               (unfreed > 0 ? " with " + std::to_string(unfreed) + " messages unfreed" : ""));
    // Comes last, because logon points into the entry erased here.
    System().sessions.erase(session);
    return SUCCESS_SUCCESS;
}

MAPI_EXPORT std::uint32_t MAPI_CALL MAPISendMail(MapiSessionHandle session, std::uintptr_t uiParam,
                                                 MapiMessage* message, std::uint32_t flags,
                                                 std::uint32_t reserved)
{
    const fs::path* folder = Begin(session, "MAPISendMail", FlagNames(flags, kLogonFlags));
    if (folder == nullptr)
        return MAPI_E_INVALID_SESSION;
    std::uint32_t result = SUCCESS_SUCCESS;
    // Returns before the file is opened, so a steered send adds nothing to "sent", even when the
    // number is 0.
    if (SteeringResult(*folder / "send-result", result))
        return result;
    // Indexed by the recipient class, whose values run from 0 for the originator to 3 for Bcc; a
    // higher class is written as "?".
    static const char* const kClasses[] = {"From", "To", "Cc", "Bcc"};
    // Appends, so several sends follow one another in one file, each closed by its line with a
    // dot.
    std::ofstream sent(*folder / "sent", std::ios::app | std::ios::binary);
    sent << "Subject: " << (message->lpszSubject != nullptr ? message->lpszSubject : "") << "\n";
    for (std::uint32_t i = 0; i < message->nRecipCount; ++i)
    {
        const MapiRecipDesc& recipient = message->lpRecips[i];
        sent << (recipient.ulRecipClass <= MAPI_BCC ? kClasses[recipient.ulRecipClass] : "?") << ": "
             << (recipient.lpszName != nullptr ? recipient.lpszName : "");
        if (recipient.lpszAddress != nullptr)
            sent << " <" << recipient.lpszAddress << ">";
        sent << "\n";
    }
    sent << "\n" << (message->lpszNoteText != nullptr ? message->lpszNoteText : "") << "\n.\n";
    return SUCCESS_SUCCESS;
}

MAPI_EXPORT std::uint32_t MAPI_CALL MAPISendDocuments(std::uintptr_t uiParam, char* delimiter,
                                                      char* filePaths, char* fileNames,
                                                      std::uint32_t reserved)
{
    // The call carries no session and so no folder, which is why it is refused without a journal
    // line.
    return MAPI_E_NOT_SUPPORTED;
}

MAPI_EXPORT std::uint32_t MAPI_CALL MAPIFindNext(MapiSessionHandle session, std::uintptr_t uiParam,
                                                 char* messageType, char* seedMessageId, std::uint32_t flags,
                                                 std::uint32_t reserved, char* messageId)
{
    // A null seed and an empty one both start the walk at the first message.
    const std::string seed = seedMessageId != nullptr ? seedMessageId : "";
    const fs::path* folder =
        Begin(session, "MAPIFindNext", FlagNames(flags, kFindFlags) + (seed.empty() ? "" : " " + seed));
    if (folder == nullptr)
        return MAPI_E_INVALID_SESSION;
    std::uint32_t result = SUCCESS_SUCCESS;
    if (SteeringResult(*folder / "find-result", result))
        return result;
    const bool ignoreSeed = fs::exists(*folder / "find-ignores-seed");
    for (const std::string& id : MessageIds(*folder, (flags & MAPI_UNREAD_ONLY) != 0))
    {
        // The next message is the first id greater than the seed, and no position is kept between
        // calls. The walk thus goes on after its seed was deleted: with "1", "2" and "3", deleting
        // "2" and asking from "2" still gives "3".
        if (ignoreSeed || seed.empty() || id > seed)
        {
            // The caller's buffer must have room for the id and its closing zero.
            std::strcpy(messageId, id.c_str());
            return SUCCESS_SUCCESS;
        }
    }
    return MAPI_E_NO_MESSAGES;
}

MAPI_EXPORT std::uint32_t MAPI_CALL MAPIReadMail(MapiSessionHandle session, std::uintptr_t uiParam,
                                                 char* messageId, std::uint32_t flags, std::uint32_t reserved,
                                                 MapiMessage** message)
{
    const fs::path* folder = Begin(session, "MAPIReadMail", FlagNames(flags, kReadFlags) + " " + messageId);
    if (folder == nullptr)
        return MAPI_E_INVALID_SESSION;
    const fs::path file = *folder / "messages" / messageId;
    if (!fs::exists(file))
        return MAPI_E_INVALID_MESSAGE;
    // The file is read afresh at each call. The flags go to the journal only: the note text comes
    // along even with MAPI_ENVELOPE_ONLY, and reading without MAPI_PEEK does not mark the message
    // as read.
    const CMessageFile content = ReadMessageFile(file);
    if (const std::uint32_t result = FieldResult(content, "Read-Result"))
        return result;
    auto read = std::make_unique<CReadMessage>();
    read->session = session;
    // The strings are kept in the object itself, since content ends with this call. The cast is
    // needed because the MAPI structure holds plain char pointers.
    read->message.lpszSubject = const_cast<char*>(Field(content, "Subject", read->subject));
    read->message.lpszDateReceived = const_cast<char*>(Field(content, "Date", read->date));
    // Without a note the pointer stays null; an empty note gives a pointer to empty text.
    if (content.hasNote)
    {
        read->note = content.note;
        read->message.lpszNoteText = read->note.data();
    }
    if (Field(content, "From", read->from) != nullptr)
    {
        read->originator.ulRecipClass = MAPI_ORIG;
        read->originator.lpszName = read->from.data();
        read->message.lpOriginator = &read->originator;
    }
    *message = &read->message;
    // Moving the owner leaves the object where it is, so the pointer just given to the caller
    // stays good.
    System().buffers[*message] = std::move(read);
    return SUCCESS_SUCCESS;
}

MAPI_EXPORT std::uint32_t MAPI_CALL MAPISaveMail(MapiSessionHandle session, std::uintptr_t uiParam,
                                                 MapiMessage* message, std::uint32_t flags,
                                                 std::uint32_t reserved, char* messageId)
{
    return MAPI_E_NOT_SUPPORTED;
}

MAPI_EXPORT std::uint32_t MAPI_CALL MAPIDeleteMail(MapiSessionHandle session, std::uintptr_t uiParam,
                                                   char* messageId, std::uint32_t flags,
                                                   std::uint32_t reserved)
{
    const fs::path* folder = Begin(session, "MAPIDeleteMail", messageId);
    if (folder == nullptr)
        return MAPI_E_INVALID_SESSION;
    const fs::path file = *folder / "messages" / messageId;
    if (!fs::exists(file))
        return MAPI_E_INVALID_MESSAGE;
    // A nonzero result leaves the file in place, so the message is found again by the next walk.
    if (const std::uint32_t result = FieldResult(ReadMessageFile(file), "Delete-Result"))
        return result;
    // Copies handed out by MAPIReadMail do not depend on the file and outlive it.
    fs::remove(file);
    return SUCCESS_SUCCESS;
}

MAPI_EXPORT std::uint32_t MAPI_CALL MAPIFreeBuffer(void* buffer)
{
    // Erasing the owner frees the message with its originator and strings. Null, an unknown
    // pointer or a second release finds no entry and gives MAPI_E_FAILURE.
    return System().buffers.erase(buffer) == 1 ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

MAPI_EXPORT std::uint32_t MAPI_CALL MAPIAddress(MapiSessionHandle session, std::uintptr_t uiParam,
                                                char* caption, std::uint32_t editFields, char* labels,
                                                std::uint32_t recipientCount, MapiRecipDesc* recipients,
                                                std::uint32_t flags, std::uint32_t reserved,
                                                std::uint32_t* newRecipientCount,
                                                MapiRecipDesc** newRecipients)
{
    // The output parameters are left untouched, so callers must look at the result before using
    // them.
    return MAPI_E_NOT_SUPPORTED;
}

MAPI_EXPORT std::uint32_t MAPI_CALL MAPIDetails(MapiSessionHandle session, std::uintptr_t uiParam,
                                                MapiRecipDesc* recipient, std::uint32_t flags,
                                                std::uint32_t reserved)
{
    return MAPI_E_NOT_SUPPORTED;
}

MAPI_EXPORT std::uint32_t MAPI_CALL MAPIResolveName(MapiSessionHandle session, std::uintptr_t uiParam,
                                                    char* name, std::uint32_t flags, std::uint32_t reserved,
                                                    MapiRecipDesc** recipient)
{
    return MAPI_E_NOT_SUPPORTED;
}

// The exports keep to the published declarations.
static_assert(std::is_same<decltype(MAPILogon), MapiLogonFunction>::value);
// C names carry no parameter types, so neither linking nor a lookup by name would notice a changed
// signature; these checks turn one into a build error.
static_assert(std::is_same<decltype(MAPILogoff), MapiLogoffFunction>::value);
static_assert(std::is_same<decltype(MAPISendMail), MapiSendMailFunction>::value);
static_assert(std::is_same<decltype(MAPISendDocuments), MapiSendDocumentsFunction>::value);
static_assert(std::is_same<decltype(MAPIFindNext), MapiFindNextFunction>::value);
static_assert(std::is_same<decltype(MAPIReadMail), MapiReadMailFunction>::value);
static_assert(std::is_same<decltype(MAPISaveMail), MapiSaveMailFunction>::value);
static_assert(std::is_same<decltype(MAPIDeleteMail), MapiDeleteMailFunction>::value);
static_assert(std::is_same<decltype(MAPIFreeBuffer), MapiFreeBufferFunction>::value);
static_assert(std::is_same<decltype(MAPIAddress), MapiAddressFunction>::value);
static_assert(std::is_same<decltype(MAPIDetails), MapiDetailsFunction>::value);
static_assert(std::is_same<decltype(MAPIResolveName), MapiResolveNameFunction>::value);
