// Small window and file helpers used by every dialog and command.
#ifndef QUORBINET_BASE_WINDOWHELPERS_H
#define QUORBINET_BASE_WINDOWHELPERS_H

#include <windows.h>

// The system's wait cursor while on is nonzero, else the standard arrow.
void SetWaitCursor(BOOL on);

// Where a window centred over reference lands when it is kept inside
// workArea: a side that sticks out is moved back to the edge it passes. The
// right and bottom edges are tested first, so a window larger than the work
// area ends at its right (bottom) edge with its left (top) part outside.
POINT CentredPosition(const RECT& window, const RECT& reference, const RECT& workArea);

// Moves window to the centre of reference, inside the desktop's work area,
// keeping its size and z-order.
void CentreWindow(HWND window, HWND reference);

// Whether the dialog's check box or radio button is checked.
bool IsChecked(HWND dialog, int id);

// What a dialog's list of items does on the list's notifications: a double
// click opens the selected item, a new selection updates the buttons, and
// the list getting the focus refreshes the selected line.
struct CItemListActions
{
    void (*open)(HWND dialog);
    void (*selectionChanged)(HWND dialog);
    void (*focused)(HWND dialog);
};

void AnswerItemListNotification(HWND dialog, UINT code, const CItemListActions& actions);

// Refuses a dialog's input: the message box of text with caption and
// style, then the focus on field. A property page shows itself first.
void RefuseField(HWND dialog, int field, const char* text, const char* caption, UINT style);

// Nonzero when a file of that path exists.
BOOL FileExists(const char* path);

// The open-file dialog. path holds the initial name and receives the choice
// (at most 256 bytes); filter is a list of description and pattern pairs, each
// ended by a zero, the list by a second zero. Nonzero when a file was chosen.
BOOL ChooseFile(HWND owner, const char* title, char* path, const char* filter);

// The folder browser; path (at least MAX_PATH bytes) receives the chosen
// folder. Nonzero when one was chosen.
BOOL ChooseFolder(HWND owner, char* path);

// Loads a filter text of the string table ("Programs|*.exe|...|") into buffer
// as a filter list for ChooseFile, each "|" made a zero.
const char* LoadFilter(UINT id, char* buffer, int size);

#endif
