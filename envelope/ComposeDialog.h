// The compose dialog ("Quorbinet Compose Message"), in which the user writes
// a message that an account's SendMail then sends.
#ifndef QUORBINET_ENVELOPE_COMPOSEDIALOG_H
#define QUORBINET_ENVELOPE_COMPOSEDIALOG_H

#include <windows.h>

class CComposeRecord;
class CSendingView;

// Shows the dialog modally, owned by record's ownerWindow, with the record's
// texts; clears them. On Send (or Ctrl+Enter) the record gets the dialog's
// texts, the recipients without blanks, and the result is IDOK; on Cancel
// (or Escape) it is IDCANCEL and the texts stay empty. The dialog opens
// where, and as large as, it was last closed during the run, and centred on
// the desktop the first time.
INT_PTR ShowComposeDialog(CComposeRecord& record);

// What sending shows the user (accounts/SmtpSending.h): this dialog, message
// boxes with the caption "Quorbinet", the wait cursor.
CSendingView& ComposeDialogView();

#endif
