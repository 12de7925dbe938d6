// Sending through the SMTP server of a POP3 or IMAP account.
#ifndef QUORBINET_ACCOUNTS_SMTPSENDING_H
#define QUORBINET_ACCOUNTS_SMTPSENDING_H

#include "base/OwnerWindow.h"

class CComposeRecord;
class CServerAccount;

// What sending shows the user. The program's view is the compose dialog, the
// message boxes and the wait cursor of Windows; without a view nothing is
// shown, so a message that is not quiet, which the user would write in the
// dialog, is not sent.
class CSendingView
{
  public:
    virtual ~CSendingView() = default;
    // Shows the compose dialog on record, owned by its ownerWindow; true
    // when the user chose Send, the record then holding the texts to send.
    virtual bool Compose(CComposeRecord& record) = 0;
    // A message box with the caption "Quorbinet" and the error icon.
    virtual void ShowError(OwnerWindow owner, const char* text) = 0;
    virtual void ShowWaitCursor(bool waiting) = 0;
};

// The view that sending uses; null for none. Returns the one it replaces.
CSendingView* SetSendingView(CSendingView* view);

// Unless quiet, the user writes the message in the compose dialog first; a
// cancelled dialog sends nothing and succeeds. Then one session sends the
// message to every recipient the server accepts, with a header of
// "Subject:", "From:", "Date:" and "Message-ID:" lines. A recipient the
// server refuses is reported (in the activity log when quiet, in a message
// box otherwise) and the others still get the message. Any other failure
// goes to the activity log with the account's name, and unless quiet the
// user is told to look there; the result is then 0.
//
// A line break in a recipient, the sender's address or name fails the
// message before any command; in the subject it becomes a blank.
int SendMailBySmtp(CServerAccount& account, OwnerWindow owner, const char* recipients, const char* subject,
                   const char* body, int quiet);

#endif
