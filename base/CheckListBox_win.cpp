/*
 * Keeps three things in step for each line of an owner-drawn list box: the string in the list, a
 * check box created as the list's child, and an int in lineValues. The box's handle is the line's
 * item data, so states are read through it and boxes are destroyed through it. Adding or deleting
 * a line moves the boxes below it. Clicks in a multiple-selection list come through
 * ForwardCheckBoxMessage, which spreads the new state before the box toggles. The colour list at
 * the end keeps each colour as item data in the same way.
 */
#include "base/CheckListBox.h"

#include "base/Program.h"

#include <new>

namespace
{

// Bounds the stack array that receives the selected indexes in ApplyClickToSelection.
constexpr int kMaxSpreadLines = 300;
// The line's background starts here, so that filling it leaves the check box alone: at a line
// height of 16 the box is 13 wide from x = 1 and ends at 14.
constexpr int kTextOffset = 15;
constexpr int kTextX = 19;
// Includes the terminating null, so a text of up to 99 characters is drawn; a longer one leaves
// the line blank.
constexpr int kMaxLineText = 100;

// Every check box of the process gets an id of its own, counted on from the
// id of the first list that made one.
int g_nextCheckBoxId = 0;

int NextCheckBoxId(int firstListId)
{
    // With a first list of id 1000 the boxes get 1001, 1002 and so on; the ids of later lists no
    // longer matter.
    if (g_nextCheckBoxId == 0)
        g_nextCheckBoxId = firstListId + 1;
    return g_nextCheckBoxId++;
}

RECT LineRect(HWND list, int index)
{
    RECT rect = {};
    SendMessageA(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
    return rect;
}

int LineHeight(HWND list)
{
    return static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
}

} // namespace

// Call this before adding lines: count starts at 0, and lines already in the list box get no check
// box. The selection style is read once, here.
void CCheckListBox::Attach(HWND dialog, int id, WNDPROC* previous, WNDPROC subclass, BOOL enabled)
{
    list = GetDlgItem(dialog, id);
    controlId = id;
    count = 0;
    lineValues.clear();
    previousProc = previous;
    subclassProc = subclass;
    if (!enabled)
        EnableWindow(list, FALSE);
    const LONG style = GetWindowLongA(list, GWL_STYLE);
    multipleSelection = (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

int CCheckListBox::AddString(const char* text)
{
    return AddLine(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

int CCheckListBox::InsertString(int index, const char* text)
{
    return AddLine(SendMessageA(list, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(text)));
}

// added: what the list box answered for the new line.
int CCheckListBox::AddLine(LRESULT added)
{
    // LB_ERR and LB_ERRSPACE are both negative and are passed on as they are.
    if (added < 0)
        return static_cast<int>(added);
    const int index = static_cast<int>(added);
    // Raised before the box is made, because MakeCheckBox and CheckBox use count as their bound.
    // Inserting at 0 into three lines makes it 4, and boxes 1 to 3 then move.
    ++count;
    bool made = false;
    try
    {
        lineValues.insert(lineValues.begin() + index, -1);
        made = true;
    }
    catch (const std::bad_alloc&)
    {
    }
    if (made && !MakeCheckBox(index))
    {
        lineValues.erase(lineValues.begin() + index);
        made = false;
    }
    if (!made)
    {
        // Undone directly, since DeleteString would also erase a value and this line has none by
        // now. The later boxes have not been moved yet, so they match their lines again.
        SendMessageA(list, LB_DELETESTRING, index, 0);
        --count;
        return -1;
    }
    return index;
}

BOOL CCheckListBox::MakeCheckBox(int index)
{
    const RECT line = LineRect(list, index);
    const int size = LineHeight(list) - 3;
    const int id = NextCheckBoxId(controlId);
    HWND box =
        CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 1, line.top + 1, size, size,
                        list, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), g_instance, nullptr);
    if (box == nullptr)
        return FALSE;
    // All boxes of the list share one slot for the replaced procedure; this works because they are
    // all of class BUTTON. Other lists leave the boxes their own procedure.
    if (multipleSelection && subclassProc != nullptr && previousProc != nullptr)
        *previousProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclassProc)));
    // This handle is the only link from a line to its box, so the owner must not put item data of
    // its own there.
    SendMessageA(list, LB_SETITEMDATA, index, reinterpret_cast<LPARAM>(box));
    if (index < count - 1)
        RepositionChecks(index + 1);
    return TRUE;
}

int CCheckListBox::DeleteString(int index)
{
    // The box goes first, because its handle is lost with the line's item data.
    if (HWND box = CheckBox(index))
        DestroyWindow(box);
    const int answer = static_cast<int>(SendMessageA(list, LB_DELETESTRING, index, 0));
    if (answer >= 0 && index >= 0 && index < count)
    {
        --count;
        lineValues.erase(lineValues.begin() + index);
        // The line that followed the deleted one now has this index, so moving starts here.
        RepositionChecks(index);
    }
    return answer;
}

void CCheckListBox::ResetContent()
{
    // count must keep its old value during this loop, since CheckBox answers null for an index
    // beyond it.
    for (int i = 0; i < count; ++i)
        if (HWND box = CheckBox(i))
            DestroyWindow(box);
    lineValues.clear();
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    count = 0;
}

HWND CCheckListBox::CheckBox(int index) const
{
    if (index < 0 || index >= count)
        return nullptr;
    const LRESULT data = SendMessageA(list, LB_GETITEMDATA, index, 0);
    return data == LB_ERR ? nullptr : reinterpret_cast<HWND>(data);
}

int CCheckListBox::GetCheck(int index) const
{
    HWND box = CheckBox(index);
    // A line without a box, or an index out of range, counts as unchecked.
    return box != nullptr && SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED ? BST_CHECKED
                                                                                 : BST_UNCHECKED;
}

void CCheckListBox::SetCheck(int index, int state)
{
    if (HWND box = CheckBox(index))
        SendMessageA(box, BM_SETCHECK, state, 0);
}

int CCheckListBox::GetText(int index, char* buffer) const
{
    return static_cast<int>(SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(buffer)));
}

int CCheckListBox::FindStringExact(const char* text) const
{
    // Starting at -1 searches the whole list; the comparison ignores case.
    return static_cast<int>(SendMessageA(list, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(text)));
}

int CCheckListBox::SetSel(BOOL select, int index)
{
    return static_cast<int>(SendMessageA(list, LB_SETSEL, select, index));
}

int CCheckListBox::GetCurSel() const
{
    return static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
}

int CCheckListBox::GetSel(int index) const
{
    return static_cast<int>(SendMessageA(list, LB_GETSEL, index, 0));
}

int CCheckListBox::GetSelItems(int maximum, int* items) const
{
    return static_cast<int>(SendMessageA(list, LB_GETSELITEMS, maximum, reinterpret_cast<LPARAM>(items)));
}

int CCheckListBox::GetItemValue(int index) const
{
    return index >= 0 && index < static_cast<int>(lineValues.size()) ? lineValues[index] : -1;
}

void CCheckListBox::SetItemValue(int index, int value)
{
    if (index >= 0 && index < static_cast<int>(lineValues.size()))
        lineValues[index] = value;
}

void CCheckListBox::DrawItem(const DRAWITEMSTRUCT& item) const
{
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const COLORREF text = GetSysColor(disabled   ? COLOR_GRAYTEXT
                                      : selected ? COLOR_HIGHLIGHTTEXT
                                                 : COLOR_WINDOWTEXT);
    // Disabled wins over selected: such a line keeps the plain window background.
    const COLORREF back = GetSysColor(!disabled && selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    char line[kMaxLineText] = {};
    // An empty list that has the focus is drawn with itemID -1; the text then stays empty. The
    // length is checked first because LB_GETTEXT takes no buffer size.
    if (static_cast<int>(item.itemID) >= 0 &&
        SendMessageA(item.hwndItem, LB_GETTEXTLEN, item.itemID, 0) < kMaxLineText)
        SendMessageA(item.hwndItem, LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(line));

    const COLORREF oldText = SetTextColor(item.hDC, text);
    const COLORREF oldBack = SetBkColor(item.hDC, back);
    RECT rect = item.rcItem;
    rect.left += kTextOffset;
    // Fills the background and draws the text in one call, clipped to the rectangle.
    ExtTextOutA(item.hDC, kTextX, rect.top + 1, ETO_CLIPPED | ETO_OPAQUE, &rect, line, lstrlenA(line),
                nullptr);
    SetTextColor(item.hDC, oldText);
    SetBkColor(item.hDC, oldBack);
    // DrawFocusRect inverts pixels, so it must come after the fill, which removes an earlier focus
    // frame.
    if (!disabled && (item.itemState & ODS_FOCUS) != 0)
        DrawFocusRect(item.hDC, &rect);
}

void CCheckListBox::ApplyClickToSelection(POINT point)
{
    if (!multipleSelection)
        return;
    ScreenToClient(list, &point);
    const LRESULT hit = SendMessageA(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
    // The high word is nonzero when the point lies outside the list's client area.
    if (HIWORD(hit) != 0)
        return;
    const int clicked = LOWORD(hit);
    if (GetSel(clicked) <= 0)
        return;
    // The box has not toggled yet, so its new state is the opposite of the present one: if it is
    // checked, the other selected lines are cleared. The clicked box is skipped, as its own
    // procedure would toggle it back.
    const int newState = GetCheck(clicked) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    int selected[kMaxSpreadLines];
    const int found = GetSelItems(kMaxSpreadLines, selected);
    for (int i = 0; i < found; ++i)
        if (selected[i] != clicked)
            SetCheck(selected[i], newState);
}

void CCheckListBox::RepositionChecks(int index)
{
    for (int i = index < 0 ? 0 : index; i < count; ++i)
    {
        if (HWND box = CheckBox(i))
            SetWindowPos(box, nullptr, 1, LineRect(list, i).top + 1, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
}

void CCheckListBox::Free()
{
    lineValues.clear();
    // clear alone would keep the vector's memory.
    lineValues.shrink_to_fit();
}

LRESULT ForwardCheckBoxMessage(const CCheckListSlot& slot, HWND box, UINT message, WPARAM wParam,
                               LPARAM lParam)
{
    if (message == WM_LBUTTONUP && slot.list != nullptr && GetParent(box) == slot.list->Window())
    {
        // The coordinates are signed: with the mouse captured and released left of the box, a low
        // word of 65533 means -3.
        POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ClientToScreen(box, &point);
        slot.list->ApplyClickToSelection(point);
    }
    // Comes last, because this call toggles the box and ApplyClickToSelection relies on the old
    // state.
    return CallWindowProcA(slot.previous, box, message, wParam, lParam);
}

void CColorCombo::Attach(HWND dialog, int id, BOOL enabled)
{
    combo = GetDlgItem(dialog, id);
    controlId = id;
    if (!enabled)
        EnableWindow(combo, FALSE);
}

void CColorCombo::InsertColor(COLORREF colour)
{
    // In an owner-drawn list without strings, the text parameter is stored as the item data. Each
    // colour goes in at the top, so the list shows them in reverse order of insertion.
    SendMessageA(combo, CB_INSERTSTRING, 0, static_cast<LPARAM>(colour));
}

void CColorCombo::SelectColor(COLORREF colour)
{
    const int lines = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    int found = -1;
    for (int i = 0; i < lines && found < 0; ++i)
        if (static_cast<COLORREF>(SendMessageA(combo, CB_GETITEMDATA, i, 0)) == colour)
            found = i;
    // If no line matches, found is still -1, which clears the selection.
    SendMessageA(combo, CB_SETCURSEL, found, 0);
}

COLORREF CColorCombo::GetSelectedColor() const
{
    const LRESULT line = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    return line == CB_ERR ? CLR_INVALID : static_cast<COLORREF>(SendMessageA(combo, CB_GETITEMDATA, line, 0));
}

void CColorCombo::DrawItem(const DRAWITEMSTRUCT& item) const
{
    HBRUSH swatch = CreateSolidBrush(static_cast<COLORREF>(item.itemData));
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    if ((item.itemAction & ODA_DRAWENTIRE) != 0)
        FillRect(item.hDC, &item.rcItem, swatch);
    if (selected && (item.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0)
        FrameRect(item.hDC, &item.rcItem, black);
    // Painting the frame in the line's own colour wipes out the black selection frame without
    // refilling the line.
    if (!selected && (item.itemAction & ODA_SELECT) != 0)
        FrameRect(item.hDC, &item.rcItem, swatch);
    DeleteObject(black);
    DeleteObject(swatch);
}
