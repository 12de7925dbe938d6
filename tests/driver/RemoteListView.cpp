/*
 * Queries and changes a list view owned by another process by sending it window messages. Messages
 * that carry a structure go through Ask, which copies the structure into one block allocated in
 * that process, sends the block's address and copies the answer back. Messages whose answer is a
 * plain number are sent directly and need no block. Calls on one object share the block, so each
 * request overwrites the previous one.
 */
#include "tests/driver/RemoteListView.h"

#include <commctrl.h>

namespace
{

constexpr SIZE_T kBlockSize = 4096;
// The request sits at offset 0 and its text at 1024 to 1535, so the two never overlap within the
// 4096 bytes.
constexpr SIZE_T kTextOffset = 1024;
constexpr int kTextSize = 512;

void SetText(LVITEMA& request, char* text)
{
    request.pszText = text;
    request.cchTextMax = kTextSize;
}

void SetText(LVCOLUMNA& request, char* text)
{
    request.pszText = text;
    request.cchTextMax = kTextSize;
}

} // namespace

CRemoteListView::CRemoteListView(HWND listView) : list(listView)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(list, &processId);
    process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (process != nullptr)
        remote = static_cast<char*>(VirtualAllocEx(process, nullptr, kBlockSize, MEM_COMMIT, PAGE_READWRITE));
}

CRemoteListView::~CRemoteListView()
{
    // The block is freed through the process handle, so this comes before the handle is closed.
    if (remote != nullptr)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    if (process != nullptr)
        CloseHandle(process);
}

template <typename Request>
std::string CRemoteListView::Ask(UINT message, WPARAM wParam, Request& request) const
{
    // Without the block the request is returned unchanged, so Image then gives 0 and the texts are
    // empty.
    if (remote == nullptr)
        return {};
    SetText(request, remote + kTextOffset);
    // Clears the text left by an earlier request, which would otherwise be returned if the control
    // writes none.
    const char empty = '\0';
    WriteProcessMemory(process, remote + kTextOffset, &empty, 1, nullptr);
    WriteProcessMemory(process, remote, &request, sizeof request, nullptr);
    SendMessageA(list, message, wParam, reinterpret_cast<LPARAM>(remote));
    ReadProcessMemory(process, remote, &request, sizeof request, nullptr);
    char text[kTextSize] = {};
    // Reads at most 511 bytes, so the last zero of text always terminates it.
    ReadProcessMemory(process, remote + kTextOffset, text, sizeof text - 1, nullptr);
    return text;
}

int CRemoteListView::RowCount() const
{
    return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
}

int CRemoteListView::ColumnCount() const
{
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    return header != nullptr ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

std::string CRemoteListView::Header(int column) const
{
    LVCOLUMNA request = {};
    request.mask = LVCF_TEXT;
    return Ask(LVM_GETCOLUMNA, column, request);
}

int CRemoteListView::ColumnWidth(int column) const
{
    return static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, column, 0));
}

std::string CRemoteListView::Text(int row, int column) const
{
    LVITEMA request = {};
    request.iSubItem = column;
    return Ask(LVM_GETITEMTEXTA, row, request);
}

std::vector<std::vector<std::string>> CRemoteListView::Rows() const
{
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < RowCount(); ++row)
    {
        rows.emplace_back();
        for (int column = 0; column < ColumnCount(); ++column)
            rows.back().push_back(Text(row, column));
    }
    return rows;
}

std::vector<std::string> CRemoteListView::Headers() const
{
    std::vector<std::string> headers;
    for (int column = 0; column < ColumnCount(); ++column)
        headers.push_back(Header(column));
    return headers;
}

int CRemoteListView::Image(int row) const
{
    LVITEMA request = {};
    request.mask = LVIF_IMAGE;
    request.iItem = row;
    Ask(LVM_GETITEMA, 0, request);
    return request.iImage;
}

bool CRemoteListView::IsSelected(int row) const
{
    return SendMessageA(list, LVM_GETITEMSTATE, row, LVIS_SELECTED) != 0;
}

void CRemoteListView::Select(const std::vector<int>& rows) const
{
    LVITEMA request = {};
    // With state 0, this mask clears selection and focus; row -1 applies it to all items.
    request.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    Ask(LVM_SETITEMSTATE, static_cast<WPARAM>(-1), request);
    for (int row : rows)
    {
        request.state = LVIS_SELECTED;
        request.stateMask = LVIS_SELECTED;
        Ask(LVM_SETITEMSTATE, row, request);
    }
}
