/*
 * Fills a combo box with the names that the dial-up component returns as an array of strings
 * inside a VARIANT. A failed call is logged but does not return: the VARIANT goes through the same
 * type test either way, so the closing error line and the clearing sit on one path.
 */
#include "accounts/PhoneBook.h"

#include "accounts/DialComponent.h"
#include "base/ActivityLog.h"

#include <oleauto.h>

#include <cstdio>

namespace
{

// Adds every non-null string of the one-dimensional array; false when it
// cannot be read.
bool AddEntries(HWND combo, SAFEARRAY* entries)
{
    LONG lower = 0;
    LONG upper = -1;
    if (FAILED(SafeArrayGetLBound(entries, 1, &lower)) || FAILED(SafeArrayGetUBound(entries, 1, &upper)))
        return false;
    for (LONG i = lower; i <= upper; ++i)
    {
        BSTR entry = nullptr;
        if (FAILED(SafeArrayGetElement(entries, &i, &entry)))
            return false;
        if (entry == nullptr)
            continue;
        char text[257];
        std::snprintf(text, sizeof text, "%ls", entry);
        // SafeArrayGetElement hands out a copy of the string, which the caller has to free.
        SysFreeString(entry);
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    return true;
}

} // namespace

bool ListPhoneBookEntries(HWND combo)
{
    IKvRas* ras = DialComponent();
    if (ras == nullptr)
        return false;
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    VARIANT entries;
    VariantInit(&entries);
    if (FAILED(ras->GetPhoneBookEntries(&entries)))
        LogDialComponentError();
    // The type is tested first, because parray is meaningful only when vt says that the VARIANT
    // holds an array.
    const bool listed = (entries.vt & VT_ARRAY) != 0 && (entries.vt & ~VT_ARRAY) == VT_BSTR &&
                        entries.parray != nullptr && AddEntries(combo, entries.parray);
    if (!listed)
        g_activityLog.AddError("Error retrieving phone book entries.");
    VariantClear(&entries);
    return listed;
}
