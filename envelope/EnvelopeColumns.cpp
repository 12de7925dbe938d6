/*
 * Turns message records into what the list shows: which rows, which icon and which text in a cell.
 * A list column is first mapped to a visible display position, and the kind stored for that
 * position then picks the field to print. The caller passes the lock state in, and nothing is kept
 * between calls.
 */
#include "envelope/EnvelopeColumns.h"

#include "check/MessageList.h"

#include <cstdio>

namespace
{

constexpr const char* kHeaders[kEnvelopeColumns] = {"Account", "From", "Subject", "Received", "Size"};

constexpr std::int32_t kKilobyte = 1024;

bool IsKind(std::int32_t kind)
{
    return kind >= 0 && kind < kEnvelopeColumns;
}

void CopyText(const char* from, char* text, std::size_t textSize)
{
    // The text goes in as an argument, so a percent sign in a subject is printed as it is; a text
    // that is too long is cut and still terminated.
    std::snprintf(text, textSize, "%s", from);
}

void LockedCellText(std::int32_t kind, const CMessageInfo& message, char* text, std::size_t textSize)
{
    if (kind == ColumnAccount)
        CopyText(message.account, text, textSize);
    else if (kind == ColumnSubject)
        CopyText("This message is locked", text, textSize);
    else
        CopyText("           ", text, textSize);
}

void CellText(std::int32_t kind, const CMessageInfo& message, char* text, std::size_t textSize)
{
    switch (kind)
    {
    case ColumnAccount:
        CopyText(message.account, text, textSize);
        break;
    case ColumnFrom:
        CopyText(message.author, text, textSize);
        break;
    case ColumnSubject:
        CopyText(message.subject, text, textSize);
        break;
    case ColumnReceived:
        CopyText(message.date, text, textSize);
        break;
    case ColumnSize:
        FormatEnvelopeSize(message.size, text, textSize);
        break;
    default:
        CopyText("", text, textSize);
        break;
    }
}

} // namespace

const char* EnvelopeColumnHeader(std::int32_t kind)
{
    return IsKind(kind) ? kHeaders[kind] : "";
}

int VisiblePosition(const CDefaultNotification& settings, int column)
{
    // With positions 0, 2 and 3 visible, column 1 skips hidden position 1 and gives 2; column 3
    // finds no match and gives -1.
    int shown = 0;
    for (int position = 0; position < kEnvelopeColumns; ++position)
    {
        if (settings.EnvelopeColumnVisible[position] == 0)
            continue;
        if (shown++ == column)
            return position;
    }
    return -1;
}

std::int32_t VisibleColumnKind(const CDefaultNotification& settings, int column)
{
    const int position = VisiblePosition(settings, column);
    return position < 0 ? ColumnAccount : settings.EnvelopeColumn[position];
}

void FormatEnvelopeSize(std::int32_t size, char* text, std::size_t textSize)
{
    // 500 bytes give 0 and show as "1 KB", 3000 give "2 KB", and 5000000 give 4882 kilobytes,
    // shown as "4 MB".
    const long kilobytes = size / kKilobyte;
    if (kilobytes < 1)
        CopyText("1 KB", text, textSize);
    else if (kilobytes < kKilobyte)
        std::snprintf(text, textSize, "%ld KB", kilobytes);
    else
        std::snprintf(text, textSize, "%ld MB", kilobytes / kKilobyte);
}

void GetEnvelopeItemText(const CDefaultNotification& settings, const CMessageInfo& message, int column,
                         int lockState, char* text, std::size_t textSize)
{
    const std::int32_t kind = VisibleColumnKind(settings, column);
    if (lockState == HeadersLocked)
        LockedCellText(kind, message, text, textSize);
    else
        CellText(kind, message, text, textSize);
}

EnvelopeRowImage EnvelopeRowImageOf(int lockState, const CMessageInfo& message)
{
    // The lock comes before the previewed mark, and ActionsLocked counts as locked too, although
    // its texts show.
    if (lockState != Unlocked)
        return RowLocked;
    return message.previewed != 0 ? RowOpened : RowClosed;
}

bool HoldsRecord(const CItemList& messages, const CMessageInfo* record)
{
    for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
    {
        // Only addresses are compared and the record itself is not read, so a pointer to a deleted
        // record may be passed in.
        if (MessageAt(messages, i) == record)
            return true;
    }
    return false;
}

std::vector<CMessageInfo*> EnvelopeRows(const CItemList& messages)
{
    // The pointers belong to the message list and hold only until it deletes the records.
    std::vector<CMessageInfo*> rows;
    for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
    {
        CMessageInfo* message = MessageAt(messages, i);
        if (message->state == MessageNew || message->state == MessageAnnounced)
            rows.push_back(message);
    }
    return rows;
}
