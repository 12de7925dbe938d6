// The check list driven through the messages a user's clicks send: spreading
// a click over the selection, inserting into a sorted list, deleting, and
// the drawing of a disabled line; and the colour combo's lines.
#include "base/CheckListBox.h"

#include "base/Program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The list's control id. CreateWindowExA, Attach and the WM_DRAWITEM test in OwnerProc must agree
// on it.
constexpr int kListId = 2194;

// The list and its slot are globals because OwnerProc has no other way to reach the list, and a
// template argument such as g_slot must have static storage.
CCheckListBox g_list;
CCheckListSlot g_slot;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // An owner-drawn list box asks its parent to paint each line, with its control id in wParam.
    // Without this branch the lines would stay blank.
    if (message == WM_DRAWITEM && wParam == kListId)
    {
        g_list.DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class CheckListBoxTest : public testing::Test
{
  protected:
    void SetUp() override { g_instance = GetModuleHandleA(nullptr); }

    void TearDown() override
    {
        // Free runs while the windows still exist. The slot is then reset because it outlives the
        // test, and the single-selection test expects previous to be null. Destroying the owner
        // takes the list box with it.
        g_list.Free();
        g_slot = {};
        DestroyWindow(owner);
    }

    void Make(DWORD listStyle, std::vector<const char*> lines)
    {
        // From the second test in the process on, registration fails because the class exists
        // already. The result is ignored, as the earlier class has the same procedure.
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = OwnerProc;
        windowClass.hInstance = g_instance;
        windowClass.lpszClassName = "CheckListOwner";
        RegisterClassA(&windowClass);
        owner = CreateWindowExA(0, "CheckListOwner", "", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr,
                                g_instance, nullptr);
        // LBS_HASSTRINGS makes the owner-drawn list keep the text itself, so that LBS_SORT can
        // order the lines by it.
        CreateWindowExA(0, "LISTBOX", "",
                        WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | listStyle,
                        0, 0, 200, 200, owner, reinterpret_cast<HMENU>(kListId), g_instance, nullptr);
        // The slot is the subclass procedure's template argument, so it is filled in before Attach
        // hands that procedure over.
        g_slot.list = &g_list;
        g_list.Attach(owner, kListId, &g_slot.previous, CheckBoxSubclassProc<g_slot>, TRUE);
        // A failed ASSERT leaves only Make; the calling test still goes on.
        for (const char* line : lines)
            ASSERT_GE(g_list.AddString(line), 0);
    }

    // The box of the line, as the line's item data holds it.
    HWND Box(int line) const
    {
        return reinterpret_cast<HWND>(SendMessageA(g_list.Window(), LB_GETITEMDATA, line, 0));
    }

    // Turned from screen into list coordinates, so that it can be compared with LineTop.
    int BoxTop(int line) const
    {
        RECT rect;
        GetWindowRect(Box(line), &rect);
        POINT corner = {rect.left, rect.top};
        ScreenToClient(g_list.Window(), &corner);
        return corner.y;
    }

    int LineTop(int line) const
    {
        RECT rect = {};
        SendMessageA(g_list.Window(), LB_GETITEMRECT, line, reinterpret_cast<LPARAM>(&rect));
        return rect.top;
    }

    // Press and release the left button inside the line's box.
    void Click(int line) const
    {
        // SendMessage returns after the box has handled the message, so the new state can be read
        // straight after Click.
        SendMessageA(Box(line), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        SendMessageA(Box(line), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    }

    // One entry for each line, 1 if checked; another state would count as 0.
    std::vector<int> Checks() const
    {
        std::vector<int> states;
        for (int i = 0; i < g_list.GetCount(); ++i)
            states.push_back(g_list.GetCheck(i) == BST_CHECKED);
        return states;
    }

    std::vector<int> Values() const
    {
        std::vector<int> values;
        for (int i = 0; i < g_list.GetCount(); ++i)
            values.push_back(g_list.GetItemValue(i));
        return values;
    }

    HWND owner = nullptr;
};

TEST_F(CheckListBoxTest, ClickOnASelectedLinesBoxGivesTheSelectionItsNewState)
{
    Make(LBS_EXTENDEDSEL, {"A", "B", "C", "D"});
    // A, B and C are selected, D is not; A, C and D start checked. Clicking A turns it off, and
    // that state is copied to the selection rather than each box being toggled: B stays 0 and C
    // becomes 0, giving 0, 0, 0, 1.
    for (int line = 0; line < 3; ++line)
        g_list.SetSel(TRUE, line);
    g_list.SetCheck(0, BST_CHECKED);
    g_list.SetCheck(2, BST_CHECKED);
    g_list.SetCheck(3, BST_CHECKED);

    Click(0);
    EXPECT_EQ(Checks(), (std::vector<int>{0, 0, 0, 1})) << "checked line clicked: all selected unchecked";
    Click(1);
    EXPECT_EQ(Checks(), (std::vector<int>{1, 1, 1, 1})) << "unchecked line clicked: all selected checked";
    Click(3);
    EXPECT_EQ(Checks(), (std::vector<int>{1, 1, 1, 0})) << "a line outside the selection changes alone";
}

TEST_F(CheckListBoxTest, SingleSelectionListChangesOnlyTheClickedBox)
{
    Make(0, {"A", "B"});
    g_list.SetSel(TRUE, 0);
    // LB_SETCURSEL is the message that selects a line in a single-selection list.
    SendMessageA(g_list.Window(), LB_SETCURSEL, 0, 0);
    EXPECT_EQ(g_slot.previous, nullptr) << "boxes of a single-selection list keep their procedure";
    Click(0);
    EXPECT_EQ(Checks(), (std::vector<int>{1, 0}));
}

TEST_F(CheckListBoxTest, InsertInASortedListMovesTheLowerLinesWithTheirValuesAndBoxes)
{
    Make(LBS_SORT, {"Alpha", "Delta", "Omega"});
    g_list.SetItemValue(0, 10);
    g_list.SetItemValue(1, 11);
    g_list.SetItemValue(2, 12);
    g_list.SetCheck(2, BST_CHECKED);

    // "Beta" sorts between "Alpha" and "Delta", so it gets index 1 and the lower two move to 2 and
    // 3. Their values 11 and 12 and Omega's check go with them, while the new line starts with
    // value -1 and unchecked.
    ASSERT_EQ(g_list.AddString("Beta"), 1);
    EXPECT_EQ(Values(), (std::vector<int>{10, -1, 11, 12}));
    EXPECT_EQ(Checks(), (std::vector<int>{0, 0, 0, 1}));
    for (int line = 0; line < 4; ++line)
        EXPECT_EQ(BoxTop(line), LineTop(line) + 1) << "line " << line;
    EXPECT_NE(Box(1), Box(2));
}

TEST_F(CheckListBoxTest, DeletingTheFirstLineMovesTheOthersUp)
{
    Make(LBS_EXTENDEDSEL, {"A", "B", "C"});
    g_list.SetItemValue(0, 1);
    g_list.SetItemValue(1, 2);
    g_list.SetItemValue(2, 3);
    g_list.SetCheck(1, BST_CHECKED);
    HWND first = Box(0);

    // The return value is the number of lines left, here 2 of 3.
    EXPECT_EQ(g_list.DeleteString(0), 2);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(Values(), (std::vector<int>{2, 3}));
    EXPECT_EQ(g_list.GetItemValue(2), -1) << "the slot after the new last line";
    EXPECT_EQ(Checks(), (std::vector<int>{1, 0}));
    for (int line = 0; line < 2; ++line)
        EXPECT_EQ(BoxTop(line), LineTop(line) + 1) << "line " << line;

    // Both counts are checked because the wrapper and the list box could disagree.
    g_list.ResetContent();
    EXPECT_EQ(g_list.GetCount(), 0);
    EXPECT_EQ(SendMessageA(g_list.Window(), LB_GETCOUNT, 0, 0), 0);
}

TEST_F(CheckListBoxTest, BoxesTakeIdsOfOneCounterAndSitInTheirLines)
{
    Make(0, {"A", "B"});
    const int first = GetDlgCtrlID(Box(0));
    EXPECT_GT(first, kListId);
    EXPECT_EQ(GetDlgCtrlID(Box(1)), first + 1);
    RECT rect;
    GetClientRect(Box(0), &rect);
    // The box is square and three pixels less than the line height: a 16 pixel line has a box of
    // 13.
    const int size = static_cast<int>(SendMessageA(g_list.Window(), LB_GETITEMHEIGHT, 0, 0)) - 3;
    EXPECT_EQ(rect.right, size);
    EXPECT_EQ(rect.bottom, size);
}

// The line drawn into a bitmap of its own, selected and with the focus: no
// pixel takes the highlight colour, the text is drawn, and the top row, which
// the text leaves alone, keeps the window colour where a focus rectangle
// would run.
TEST_F(CheckListBoxTest, DisabledLineDrawsOnTheWindowColourWithoutFocus)
{
    Make(0, {"Disabled line"});
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's context, because a bitmap compatible with a fresh memory context
    // would be monochrome and lose the colours compared below.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 120, 16);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_LISTBOX;
    item.CtlID = kListId;
    item.itemID = 0;
    item.itemAction = ODA_DRAWENTIRE;
    // Focus and selection are set together with the disabled state, so the test shows that the
    // disabled state wins over both.
    item.itemState = ODS_DISABLED | ODS_FOCUS | ODS_SELECTED;
    item.hwndItem = g_list.Window();
    item.hDC = dc;
    SetRect(&item.rcItem, 0, 0, 120, 16);
    g_list.DrawItem(item);

    const COLORREF window = GetSysColor(COLOR_WINDOW);
    int highlight = 0;
    int text = 0;
    int topRow = 0;
    // Columns 0 to 14 are left out of the scan. A pixel of the highlight colour that differs from
    // the window colour also counts as text, so text alone would not prove a correct drawing.
    for (int y = 0; y < 16; ++y)
        for (int x = 15; x < 120; ++x)
        {
            const COLORREF pixel = GetPixel(dc, x, y);
            highlight += pixel == GetSysColor(COLOR_HIGHLIGHT);
            text += pixel != window;
            topRow += y == 0 && pixel != window;
        }
    // The old bitmap goes back first, as a bitmap cannot be deleted properly while it is selected
    // into a context.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    EXPECT_GT(text, 0) << "the text is drawn";
    EXPECT_EQ(highlight, 0);
    EXPECT_EQ(topRow, 0) << "no focus rectangle";
}

TEST(ColorComboTest, InsertedBackwardsTheColoursStandInOrderAndAreFoundByValue)
{
    g_instance = GetModuleHandleA(nullptr);
    HWND owner =
        CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, g_instance, nullptr);
    CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 0, 0, 100, 200,
                    owner, reinterpret_cast<HMENU>(2211), g_instance, nullptr);
    CColorCombo combo;
    // The last argument FALSE leaves the combo disabled, as the next line checks.
    combo.Attach(owner, 2211, FALSE);
    EXPECT_FALSE(IsWindowEnabled(combo.Window()));
    const COLORREF colours[] = {RGB(0, 0, 0), RGB(128, 0, 0), RGB(255, 0, 0)};
    // InsertColor puts each colour in front of the earlier ones, so going from index 2 down to 0
    // leaves them in array order.
    for (int i = 2; i >= 0; --i)
        combo.InsertColor(colours[i]);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<COLORREF>(SendMessageA(combo.Window(), CB_GETITEMDATA, i, 0)), colours[i]);
    combo.SelectColor(RGB(128, 0, 0));
    EXPECT_EQ(SendMessageA(combo.Window(), CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(combo.GetSelectedColor(), RGB(128, 0, 0));
    // A colour that is not in the list clears the selection instead of keeping the previous one,
    // hence CLR_INVALID.
    combo.SelectColor(RGB(1, 2, 3));
    EXPECT_EQ(combo.GetSelectedColor(), CLR_INVALID);
    DestroyWindow(owner);
}

} // namespace
