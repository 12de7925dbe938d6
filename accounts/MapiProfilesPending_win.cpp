/*
 * Leaves the combo box as it is, without any profile names.
 */
#include "accounts/MapiProfiles.h"

void ListMapiProfiles(HWND combo) {}
