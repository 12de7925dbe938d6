// Where a resizable window of the envelope was last, for the whole run: its
// moves and sizes are remembered, and the next one opens there.
#ifndef QUORBINET_ENVELOPE_WINDOWPLACE_H
#define QUORBINET_ENVELOPE_WINDOWPLACE_H

#include <windows.h>

class CWindowPlace
{
  public:
    bool IsKnown() const { return rect.top != -1; }
    const RECT& Rect() const { return rect; }

    // The window's own moves, which are remembered but do not lay it out.
    void MoveTo(HWND window, const RECT& place);
    void CentreOnDesktop(HWND window);
    void MoveToRemembered(HWND window) { MoveTo(window, rect); }

    // For WM_MOVE and WM_SIZE: true when the user moved or sized the visible
    // window, which is then remembered and, when sized, to be laid out.
    bool Moved(HWND window);
    void Remember(HWND window) { GetWindowRect(window, &rect); }

  private:
    // -1 until a window was placed.
    RECT rect = {-1, -1, -1, -1};
    bool placing = false;
};

#endif
