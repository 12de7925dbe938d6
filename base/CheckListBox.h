// A dialog list box with a real check box at the left of every line, and a
// drop-down list of colour swatches.
//
// The list box must be owner-drawn with fixed line height and keep its
// strings; its owner calls DrawItem for WM_DRAWITEM. Each line's item data is
// its check box; beside it the owner keeps one value per line. In a list with
// multiple or extended selection, clicking the box of a selected line gives
// every selected line the box's new state: the boxes are then subclassed by
// a procedure of the owner's (CheckBoxSubclassProc below) that reports the
// clicks.
#ifndef QUORBINET_BASE_CHECKLISTBOX_H
#define QUORBINET_BASE_CHECKLISTBOX_H

#include "base/WindowProc.h"

#include <windows.h>

#include <vector>

class CCheckListBox
{
  public:
    // previous receives the check boxes' own procedure when subclass replaces
    // it; both are used only in lists with multiple selection. A list that is
    // not enabled is disabled.
    void Attach(HWND dialog, int id, WNDPROC* previous, WNDPROC subclass, BOOL enabled);

    // The line's index, or -1 when the list box refused it or its check box
    // could not be made. A new line's value is -1.
    int AddString(const char* text);
    int InsertString(int index, const char* text);
    // What the list box answers; the later lines move up with their values.
    int DeleteString(int index);
    void ResetContent();

    // BST_CHECKED or BST_UNCHECKED.
    int GetCheck(int index) const;
    void SetCheck(int index, int state);

    // The list box's own operations.
    int GetText(int index, char* buffer) const;
    int FindStringExact(const char* text) const;
    int SetSel(BOOL select, int index);
    int GetCurSel() const;
    int GetSel(int index) const;
    int GetSelItems(int maximum, int* items) const;
    int GetCount() const { return count; }
    HWND Window() const { return list; }

    // -1 for a line that has none.
    int GetItemValue(int index) const;
    void SetItemValue(int index, int value);

    void DrawItem(const DRAWITEMSTRUCT& item) const;

    // A left-button release on a check box at point (screen coordinates),
    // before the box toggles itself: the other selected lines take the state
    // that the click gives the box.
    void ApplyClickToSelection(POINT point);
    // Moves the boxes of the lines from index on to their lines.
    void RepositionChecks(int index);

    // Frees the line values; the check boxes go with the list box.
    void Free();

  private:
    HWND CheckBox(int index) const;
    BOOL MakeCheckBox(int index);
    int AddLine(LRESULT added);

    HWND list = nullptr;
    int controlId = 0;
    int count = 0;
    BOOL multipleSelection = FALSE;
    std::vector<int> lineValues;
    WNDPROC* previousProc = nullptr;
    WNDPROC subclassProc = nullptr;
};

// The variables of one dialog's check list: the list and the check boxes'
// own procedure.
struct CCheckListSlot
{
    CCheckListBox* list = nullptr;
    WNDPROC previous = nullptr;
};

// Passes a message of one of the list's check boxes on to its own procedure,
// after reporting a left-button release inside the list to the list.
LRESULT ForwardCheckBoxMessage(const CCheckListSlot& slot, HWND box, UINT message, WPARAM wParam,
                               LPARAM lParam);

template <CCheckListSlot& Slot>
LRESULT CALLBACK CheckBoxMessages(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ForwardCheckBoxMessage(Slot, box, message, wParam, lParam);
}

// The subclass procedure to hand to Attach for the dialog whose variables
// are Slot: Attach(..., &Slot.previous, CheckBoxSubclassProc<Slot>, ...).
template <CCheckListSlot& Slot>
constexpr WNDPROC CheckBoxSubclassProc = GuardedWindowProc<CheckBoxMessages<Slot>>;

// An owner-drawn drop-down list without strings whose lines are colours.
class CColorCombo
{
  public:
    void Attach(HWND dialog, int id, BOOL enabled);
    // A new first line.
    void InsertColor(COLORREF colour);
    // Selects the line of that colour, or none when no line has it.
    void SelectColor(COLORREF colour);
    // CLR_INVALID when no line is selected.
    COLORREF GetSelectedColor() const;
    void DrawItem(const DRAWITEMSTRUCT& item) const;
    HWND Window() const { return combo; }

  private:
    HWND combo = nullptr;
    int controlId = 0;
};

#endif
