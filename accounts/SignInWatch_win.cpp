#include "accounts/SignInWatch.h"

#include <windows.h>

namespace
{
constexpr WPARAM kConnectButton = 117;
} // namespace

// FindWindow compares the titles of other threads' windows without sending
// them a message, so it cannot wait on the thread that is logging on.
bool PressSignInConnect()
{
    HWND signIn = FindWindowA(nullptr, "Sign In");
    if (signIn == nullptr)
        return false;
    PostMessageA(signIn, WM_COMMAND, kConnectButton, 0);
    return true;
}
