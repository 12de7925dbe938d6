// One logon of the local mail system through Simple MAPI, read as a mailbox.
#ifndef QUORBINET_ACCOUNTS_MAPISESSION_H
#define QUORBINET_ACCOUNTS_MAPISESSION_H

#include "accounts/SimpleMapi.h"
#include "base/OwnerWindow.h"
#include "protocols/Mailbox.h"

#include <string>

class CLogSink;

// Walks the unread messages of the mail system's inbox, reads and deletes
// them, on the library that LoadMapi loaded. Read, delete and send failures
// go to the log as errors with the Simple MAPI error number. The destructor
// logs off.
//
// A session whose logon the user cancelled is not logged on: its walk is
// empty, and whatever else it is asked fails as an invalid session would.
class CMapiSession : public CMailbox
{
  public:
    explicit CMapiSession(CLogSink& activityLog) : log(activityLog) {}
    ~CMapiSession() override;
    CMapiSession(const CMapiSession&) = delete;
    CMapiSession& operator=(const CMapiSession&) = delete;

    // The unread messages, found one after the other with MAPIFindNext and
    // read with MAPIReadMail (peeking, so that they stay unread). A message
    // that cannot be read still counts, with every output empty. The end of
    // the messages ends the walk; the mail system failing to find the next
    // one throws CMessageException.
    int FetchNextHeader(int* start, char* uid, char* author, char* subject, char* date, int* size) override;
    // The message's note text, cut to size - 1 characters; Simple MAPI gives
    // the body whole, so maxLines is not used and no marker is added.
    int FetchText(int maxLines, const char* uid, std::string& text, int size) override;
    int DeleteMessage(const char* uid) override;

    // MAPILogon with the mail system's own logon dialog where it needs one,
    // in a session of its own, downloading new mail first with
    // forceDownload. Returns logged on, or not logged on when the user
    // cancelled; throws CMessageException (code 5) for any other result and
    // when no library is loaded.
    void Logon(OwnerWindow owner, const char* profile, const char* password, bool forceDownload);
    void Logoff(OwnerWindow owner);
    bool IsLoggedOn() const { return handle != 0; }

    // One message through the mail system's send dialog, which always shows,
    // so that the user can correct and resolve the recipients: recipients,
    // when not empty, is the name of its one To recipient. Nonzero when it
    // was sent or the user cancelled the dialog.
    int SendMail(OwnerWindow owner, const char* recipients, const char* subject, const char* body);

  private:
    // The library while logged on; null otherwise.
    const CSimpleMapi* LiveMapi() const;
    // MAPIReadMail of id, peeking, without attachments; the message is
    // given only on SUCCESS_SUCCESS and must be freed with MAPIFreeBuffer.
    std::uint32_t ReadMessage(const char* id, MapiMessage*& message) const;

    CLogSink& log;
    MapiSessionHandle handle = 0;
    // The walk goes on from the id it found last.
    char seedId[kMapiLongIdSize] = {};
    char foundId[kMapiLongIdSize] = {};
};

#endif
