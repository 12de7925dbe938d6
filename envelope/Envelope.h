// The envelope window "New Message Envelope Information" (dialog 106): the
// new messages of every account, newest first, and the commands on them. It
// is modeless, owned by the main window, and there is at most one.
#ifndef QUORBINET_ENVELOPE_ENVELOPE_H
#define QUORBINET_ENVELOPE_ENVELOPE_H

#include "envelope/EnvelopeColumns.h"

#include <windows.h>

int ShowEnvelope(HWND owner);
void RefreshEnvelope();
bool IsEnvelopeOpen();

// What the window needs of the program around it, handed over at start-up.
struct CEnvelopeProgram
{
    // Writes the notification set, which holds the window's settings, into
    // the profile.
    void (*saveNotifications)() = nullptr;
    // The "EnvelopeCommands" menu at (x, y), its commands sent to owner.
    void (*showCommandsMenu)(HWND owner, int x, int y) = nullptr;
    // Around every modal dialog or message box that a command opens, so that
    // the clock starts no check inside it.
    void (*beginModal)() = nullptr;
    void (*endModal)() = nullptr;
    // A check runs and holds the accounts' sessions: the commands that talk
    // to a server wait for its end.
    bool (*isChecking)() = nullptr;
};
void SetEnvelopeProgram(const CEnvelopeProgram& program);

// The window while it exists, else null; the message loop hands it its
// keyboard messages.
HWND EnvelopeWindow();
// Its list of messages; null while the window is closed.
HWND EnvelopeList();

// The record a row holds; null for a row past the end.
CMessageInfo* EnvelopeRowMessage(int row);
// The first selected row, or -1.
int FirstSelectedRow();

EnvelopeLockState GetLockState(const char* account);
// Asks for the password of the icons that guard the account until one is
// given; see CEnvelopeLocks::UnlockAccount.
int UnlockAccount(HWND owner, const char* account, int& changed);
// Every row's icon recomputed and every row drawn again.
void RefreshRowImages();
// The row's message is marked as previewed and its row shows it.
void MarkRowPreviewed(int row);

#endif
