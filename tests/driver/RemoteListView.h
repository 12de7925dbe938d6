// Reads a report list view of another process: its texts live in that
// process, so every request goes through a block of memory allocated there.
#ifndef QUORBINET_TESTS_DRIVER_REMOTELISTVIEW_H
#define QUORBINET_TESTS_DRIVER_REMOTELISTVIEW_H

#include <windows.h>

#include <string>
#include <vector>

class CRemoteListView
{
  public:
    explicit CRemoteListView(HWND list);
    ~CRemoteListView();
    CRemoteListView(const CRemoteListView&) = delete;
    CRemoteListView& operator=(const CRemoteListView&) = delete;

    int RowCount() const;
    int ColumnCount() const;
    std::string Header(int column) const;
    int ColumnWidth(int column) const;
    std::string Text(int row, int column) const;
    // Every row's texts, from the top.
    std::vector<std::vector<std::string>> Rows() const;
    std::vector<std::string> Headers() const;
    int Image(int row) const;
    bool IsSelected(int row) const;
    // Selects exactly the rows given.
    void Select(const std::vector<int>& rows) const;

  private:
    // Sends message with lParam pointing at a copy of request in the other
    // process, whose text field points at the block's text area; the copy
    // comes back into request and the text is returned.
    template <typename Request> std::string Ask(UINT message, WPARAM wParam, Request& request) const;

    HWND list;
    HANDLE process = nullptr;
    char* remote = nullptr;
};

#endif
