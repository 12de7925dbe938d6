#include "accounts/SignInWatch.h"

// Without the Windows window system no mail system shows a "Sign In" window.
bool PressSignInConnect()
{
    return false;
}
