// What the envelope window's list shows: its columns, the rows it holds, the
// icon of each row and the text of each cell. The columns are display
// positions; each position that is visible shows one column kind, and its
// visibility and width belong to the position, not to the kind.
#ifndef QUORBINET_ENVELOPE_ENVELOPECOLUMNS_H
#define QUORBINET_ENVELOPE_ENVELOPECOLUMNS_H

#include "notify/Notification.h"
#include "protocols/MessageInfo.h"
#include "settings/ItemList.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum EnvelopeColumnKind : std::int32_t
{
    ColumnAccount = 0,
    ColumnFrom = 1,
    ColumnSubject = 2,
    ColumnReceived = 3,
    ColumnSize = 4,
};

// How an account's messages are guarded by the icons that cover it.
enum EnvelopeLockState : int
{
    Unlocked = 0,
    // Its headers are hidden until the password is given.
    HeadersLocked = 1,
    // Its texts show, but every command asks for the password first.
    ActionsLocked = 2,
};

// The three row icons, in the order of the list's image list.
enum EnvelopeRowImage : int
{
    RowClosed = 0,
    RowOpened = 1,
    RowLocked = 2,
};

// The header of a kind; the empty text for a kind that is none of the five.
const char* EnvelopeColumnHeader(std::int32_t kind);

// The display position shown as the list's column'th column, or -1 when
// fewer positions are visible.
int VisiblePosition(const CDefaultNotification& settings, int column);
// The kind that the list's column'th column shows; 0 when there is none.
std::int32_t VisibleColumnKind(const CDefaultNotification& settings, int column);

// "1 KB" below 2048 bytes, whole kilobytes below a megabyte, whole megabytes
// from there; truncated, never rounded up.
void FormatEnvelopeSize(std::int32_t size, char* text, std::size_t textSize);

// The cell of the message in the list's column'th column, as lockState shows
// it: a message with its headers locked shows only its account, "This
// message is locked" as its subject, and blanks elsewhere.
void GetEnvelopeItemText(const CDefaultNotification& settings, const CMessageInfo& message, int column,
                         int lockState, char* text, std::size_t textSize);

EnvelopeRowImage EnvelopeRowImageOf(int lockState, const CMessageInfo& message);

// The records the list shows, in the list's order: the new ones, announced
// or not.
std::vector<CMessageInfo*> EnvelopeRows(const CItemList& messages);

// Whether the record is still one of the list's. A row keeps its record
// until the next refresh, and the list may have deleted it meanwhile.
bool HoldsRecord(const CItemList& messages, const CMessageInfo* record);

#endif
