/*
 * Carries the accounts' dial-up requests to the Windows dial-up component and shows the message
 * boxes and the dialog that go with them. WindowsDialUp() hands out one object; its Component()
 * fetches the IKvRas instance at each call and puts it behind the CDialUpComponent interface,
 * which turns results into bool and has failures logged. The phone book listing goes to the
 * instance directly and fills a combo box from the array it returns.
 */
#include "accounts/DialComponent.h"
#include "accounts/StayConnected.h"
#include "base/ActivityLog.h"

#include <cstdio>

namespace
{

// Every failure of the component leaves its description in the log.
bool Succeeded(HRESULT result)
{
    if (SUCCEEDED(result))
        return true;
    ReportComponentError();
    return false;
}

// The instance of DialComponent() behind the accounts' interface.
class CKvRasComponent final : public CDialUpComponent
{
  public:
    void Use(IKvRas* instance) { kvras = instance; }

    bool SetEntry(const char* entry, const char* user, const char* password, const char* domain) override
    {
        return Succeeded(kvras->SetEntry(entry, user, password, domain));
    }
    // The component call is an argument, so it has filled flag before the body of Answer reads it.
    bool IsConnected(bool& connected) override { return Answer(kvras->IsConnected(&flag), connected); }
    bool Dial() override { return Succeeded(kvras->Dial()); }
    bool HangUp() override { return Succeeded(kvras->HangUp()); }
    bool IsAnyConnected(bool& connected) override { return Answer(kvras->IsAnyConnected(&flag), connected); }

  private:
    bool Answer(HRESULT result, bool& connected)
    {
        // A failed call reports not connected, whatever it left in flag. Clearing flag afterwards
        // keeps one answer from showing up in the next.
        connected = SUCCEEDED(result) && flag != FALSE;
        flag = FALSE;
        return Succeeded(result);
    }

    IKvRas* kvras = nullptr;
    BOOL flag = FALSE;
};

class CWindowsDialUp final : public CDialUpSystem
{
  public:
    CDialUpComponent* Component() override
    {
        IKvRas* instance = DialComponent();
        // Null goes back to the caller before the wrapper is used, since the wrapper's calls use
        // kvras unchecked.
        if (instance == nullptr)
            return nullptr;
        component.Use(instance);
        return &component;
    }

    bool ConfirmDial(OwnerWindow owner, const char* caption, const char* entry) override
    {
        // The fixed text takes under 150 characters, so an entry name of 256, the most RasEntry
        // holds, still fits.
        char text[512];
        std::snprintf(
            text, sizeof text,
            "A dial up connection to '%s' is needed to complete this command.You will need to Hangup "
            "the connection when done. Choose [OK] to dial now.",
            entry);
        return MessageBoxA(owner, text, caption, MB_OKCANCEL | MB_ICONINFORMATION) == IDOK;
    }

    void ReportUnableToConnect(OwnerWindow owner, const char* caption) override
    {
        MessageBoxA(owner, "Unable to connect. See Activity Log for reason.", caption, MB_OK | MB_ICONERROR);
    }

    bool PromptStayConnected(OwnerWindow owner, std::int32_t seconds, const char* entry) override
    {
        return ShowStayConnected(owner, seconds, entry) != FALSE;
    }

  private:
    CKvRasComponent component;
};

constexpr char kPhoneBookError[] = "Error retrieving phone book entries.";

// Adds the entries of the array to the combo box; false when an element
// cannot be read.
bool AddEntries(HWND comboBox, SAFEARRAY* entries)
{
    LONG lower = 0;
    // An empty array has an upper bound one below its lower bound, so the loop adds nothing and
    // the result is still true.
    LONG upper = -1;
    if (FAILED(SafeArrayGetLBound(entries, 1, &lower)) || FAILED(SafeArrayGetUBound(entries, 1, &upper)))
        return false;
    for (LONG i = lower; i <= upper; ++i)
    {
        BSTR entry = nullptr;
        // SafeArrayGetElement hands out a copy of the string, which has to be freed here. A null
        // BSTR stands for an empty string and is skipped.
        if (FAILED(SafeArrayGetElement(entries, &i, &entry)))
            return false;
        if (entry == nullptr)
            continue;
        char name[257];
        std::snprintf(name, sizeof name, "%ls", entry);
        SysFreeString(entry);
        SendMessageA(comboBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    return true;
}

} // namespace

CDialUpSystem& WindowsDialUp()
{
    static CWindowsDialUp system;
    return system;
}

// An array of another element type than BSTR would be read as texts: the
// variant's type is checked whole.
BOOL ListPhoneBookEntries(HWND comboBox)
{
    IKvRas* component = DialComponent();
    if (component == nullptr)
        return FALSE;
    SendMessageA(comboBox, CB_RESETCONTENT, 0, 0);
    VARIANT entries;
    VariantInit(&entries);
    // The result serves only to log a failure. What decides is the variant: it starts as VT_EMPTY,
    // which fails the type test below.
    Succeeded(component->GetPhoneBookEntries(&entries));
    const bool listed = entries.vt == (VT_ARRAY | VT_BSTR) && entries.parray != nullptr &&
                        SafeArrayGetDim(entries.parray) == 1 && AddEntries(comboBox, entries.parray);
    // Clearing destroys the array and its strings, so it has to follow AddEntries, and it runs on
    // failure too.
    VariantClear(&entries);
    if (!listed)
    {
        g_activityLog.AddError(kPhoneBookError);
        return FALSE;
    }
    return TRUE;
}
