/*
 * Fills the shell's notification records and sends them. Adding, changing and deleting all start
 * from MakeTrayRecord, then set flags for the fields that count. Calls with an image go through
 * NotifyWithImage, which recolours it first.
 */
#include "tray/TrayShell.h"

#include "base/TextHelpers.h"

namespace
{

// Hands the record to the shell with image recoloured; the recoloured copy
// is destroyed once the shell has taken it.
BOOL NotifyWithImage(DWORD message, NOTIFYICONDATAA& record, HICON image, CIconColour colour)
{
    HICON coloured = RecolourIcon(record.hWnd, image, colour);
    record.hIcon = coloured;
    const BOOL result = Shell_NotifyIconA(message, &record);
    // RecolourIcon returns image itself when it made no copy, and that one belongs to the caller.
    if (coloured != image)
        DestroyIcon(coloured);
    return result;
}

} // namespace

NOTIFYICONDATAA MakeTrayRecord(HWND owner, UINT id, const char* tip)
{
    NOTIFYICONDATAA record{};
    // The size tells the shell which form of the record it gets; in this one szTip has 64 places,
    // 63 characters and the zero.
    record.cbSize = NOTIFYICONDATAA_V1_SIZE;
    record.hWnd = owner;
    record.uID = id;
    CopyText(record.szTip, tip ? tip : "", kTrayTipLength + 1);
    return record;
}

BOOL TrayAdd(HWND owner, UINT id, HICON image, const char* tip, UINT callbackMessage, CIconColour colour)
{
    NOTIFYICONDATAA record = MakeTrayRecord(owner, id, tip);
    record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record.uCallbackMessage = callbackMessage;
    return NotifyWithImage(NIM_ADD, record, image, colour);
}

BOOL TrayModify(HWND owner, UINT id, HICON image, const char* tip, CIconColour colour)
{
    NOTIFYICONDATAA record = MakeTrayRecord(owner, id, tip);
    if (!image)
    {
        // Without NIF_ICON the shell ignores hIcon, so the null there does not blank the icon.
        record.uFlags = NIF_TIP;
        return Shell_NotifyIconA(NIM_MODIFY, &record);
    }
    record.uFlags = NIF_ICON | NIF_TIP;
    return NotifyWithImage(NIM_MODIFY, record, image, colour);
}

BOOL TrayDelete(HWND owner, UINT id)
{
    // The shell finds the icon by window and id, so these must be the ones it was added with.
    NOTIFYICONDATAA record = MakeTrayRecord(owner, id, nullptr);
    return Shell_NotifyIconA(NIM_DELETE, &record);
}
