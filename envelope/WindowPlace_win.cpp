/*
 * Moves a window and passes it to Remember once the move is over; placing is true meanwhile, so a
 * Moved call made during the move returns false.
 */
#include "envelope/WindowPlace.h"

#include "base/WindowHelpers.h"

void CWindowPlace::MoveTo(HWND window, const RECT& place)
{
    placing = true;
    MoveWindow(window, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
    placing = false;
    Remember(window);
}

void CWindowPlace::CentreOnDesktop(HWND window)
{
    placing = true;
    CentreWindow(window, GetDesktopWindow());
    placing = false;
    Remember(window);
}

bool CWindowPlace::Moved(HWND window)
{
    if (placing || !IsWindowVisible(window))
        return false;
    Remember(window);
    return true;
}
