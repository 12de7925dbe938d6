/*
 * Answers the dial-up calls from a phone book held in memory, so a test decides how each dial
 * ends. The scripting side fills the phone book and names the methods that must fail; on the other
 * side SetEntry picks the entry that IsConnected, Dial and HangUp then act on. Those calls go into
 * the journal before the failure check, so a call scripted to fail leaves its line as well. The
 * state belongs to the object and lasts until Reset or its end.
 */
#include "kvras/ComServer.h"
#include "tests/kvras/SimulatedDialUp.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace
{

struct CSimulatedEntry
{
    std::string dials;
    // Index of the next letter of dials. It goes on counting past the end, where each further dial
    // is busy.
    std::size_t dialled = 0;
    bool connected = false;
};

class CSimulatedKvRas final : public CKvRasObject, public ISimulatedDialUp
{
  public:
    // IUnknown is CKvRasObject's; ISimulatedDialUp shares it.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        return CKvRasObject::QueryInterface(iid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return CKvRasObject::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return CKvRasObject::Release(); }

    HRESULT STDMETHODCALLTYPE SetEntry(const char* entry, const char* user, const char* password,
                                       const char* domain) override
    {
        // Only the entry's name goes into the journal; user, password and domain stay out of it.
        Note(std::string("SetEntry ") + Text(entry));
        if (Fails("SetEntry"))
            return Failed("SetEntry failed in the simulation.");
        // A scripted failure returns before this point, so the entry chosen earlier stays
        // selected.
        selected = Text(entry);
        selectedUser = Text(user);
        selectedPassword = Text(password);
        selectedDomain = Text(domain);
        return Succeeded();
    }

    HRESULT STDMETHODCALLTYPE IsConnected(BOOL* connected) override
    {
        Note("IsConnected " + selected);
        *connected = FALSE;
        // The result is already FALSE here, so a failing call still leaves the caller a defined
        // value.
        if (Fails("IsConnected"))
            return Failed("IsConnected failed in the simulation.");
        // A selected name that is not in the phone book counts as not connected; only Dial treats
        // it as an error.
        const auto entry = phoneBook.find(selected);
        *connected = entry != phoneBook.end() && entry->second.connected;
        return Succeeded();
    }

    HRESULT STDMETHODCALLTYPE Dial() override
    {
        Note("Dial " + selected);
        if (Fails("Dial"))
            return Failed("Dial failed in the simulation.");
        const auto found = phoneBook.find(selected);
        if (found == phoneBook.end())
            return Failed(("There is no phone-book entry named '" + selected + "'.").c_str());
        CSimulatedEntry& entry = found->second;
        // With dials "bu" the first dial reads 'b' and fails, the second reads 'u' and connects,
        // and the third finds index 2 past the end and is busy.
        const char outcome = entry.dialled < entry.dials.size() ? entry.dials[entry.dialled] : 'b';
        ++entry.dialled;
        if (outcome == 'u')
        {
            entry.connected = true;
            return Succeeded();
        }
        // The line comes up, yet the dial still reports busy below, so a caller learns of the
        // connection only by asking IsConnected or IsAnyConnected afterwards.
        if (outcome == 'o')
            entry.connected = true;
        return Failed(("Dialing " + selected + ": the line is busy.").c_str());
    }

    HRESULT STDMETHODCALLTYPE HangUp() override
    {
        Note("HangUp " + selected);
        if (Fails("HangUp"))
            return Failed("HangUp failed in the simulation.");
        const auto entry = phoneBook.find(selected);
        // Hanging up an unknown entry, or one whose line is down already, succeeds without effect.
        if (entry != phoneBook.end())
            entry->second.connected = false;
        return Succeeded();
    }

    HRESULT STDMETHODCALLTYPE GetPhoneBookEntries(VARIANT* entries) override
    {
        Note("GetPhoneBookEntries");
        // Done before the failure check, so that the caller can clear the variant whatever the
        // result.
        VariantInit(entries);
        if (Fails("GetPhoneBookEntries"))
            return Failed("GetPhoneBookEntries failed in the simulation.");
        SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(phoneBook.size()));
        LONG index = 0;
        for (const auto& entry : phoneBook)
        {
            std::wstring name(entry.first.begin(), entry.first.end());
            BSTR text = SysAllocString(name.c_str());
            // The array stores its own copy of the string, which is why the local one is freed
            // right after.
            SafeArrayPutElement(array, &index, text);
            SysFreeString(text);
            ++index;
        }
        // The array passes to the caller with the variant; clearing the variant frees it. An empty
        // phone book gives an array without elements.
        entries->vt = VT_ARRAY | VT_BSTR;
        entries->parray = array;
        return Succeeded();
    }

    HRESULT STDMETHODCALLTYPE IsAnyConnected(BOOL* connected) override
    {
        Note("IsAnyConnected");
        *connected = FALSE;
        if (Fails("IsAnyConnected"))
            return Failed("IsAnyConnected failed in the simulation.");
        *connected = std::any_of(phoneBook.begin(), phoneBook.end(),
                                 [](const auto& entry) { return entry.second.connected; });
        return Succeeded();
    }

    HRESULT STDMETHODCALLTYPE GetUser(char* buffer, int size) override
    {
        return CopyOut(selectedUser.c_str(), buffer, size);
    }
    HRESULT STDMETHODCALLTYPE GetPassword(char* buffer, int size) override
    {
        return CopyOut(selectedPassword.c_str(), buffer, size);
    }
    HRESULT STDMETHODCALLTYPE GetDomain(char* buffer, int size) override
    {
        return CopyOut(selectedDomain.c_str(), buffer, size);
    }

    HRESULT STDMETHODCALLTYPE OnCheckStart() override
    {
        Note("OnCheckStart");
        return Succeeded();
    }

    HRESULT STDMETHODCALLTYPE Reset() override
    {
        phoneBook.clear();
        failing.clear();
        journal.clear();
        selected.clear();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE AddEntry(const char* name, const char* dials) override
    {
        // Adding a name again replaces its entry: the new list starts at its first letter and the
        // line is down.
        phoneBook[Text(name)] = CSimulatedEntry{Text(dials), 0, false};
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SetConnected(const char* name, BOOL connected) override
    {
        // Looked up with find, because operator[] would add an entry for a mistyped name.
        const auto entry = phoneBook.find(Text(name));
        if (entry == phoneBook.end())
            return E_INVALIDARG;
        entry->second.connected = connected != FALSE;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE FailCalls(const char* method) override
    {
        // The name must match exactly, case included, and stays in the set until Reset.
        failing.insert(Text(method));
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetJournal(char* buffer, int size) override
    {
        return CopyOut(journal.c_str(), buffer, size);
    }

  private:
    void* OtherInterface(REFIID iid) override
    {
        // The cast moves the pointer to the ISimulatedDialUp part of the object; a plain this
        // turned into void* would lead to the wrong method table.
        return iid == IID_ISimulatedDialUp ? static_cast<ISimulatedDialUp*>(this) : nullptr;
    }

    static std::string Text(const char* text) { return text != nullptr ? text : ""; }
    void Note(const std::string& call) { journal += call + "\n"; }
    bool Fails(const char* method) const { return failing.count(method) != 0; }

    // Being ordered, the map makes GetPhoneBookEntries list the names sorted, whatever the order
    // of the AddEntry calls.
    std::map<std::string, CSimulatedEntry> phoneBook;
    std::set<std::string> failing;
    std::string journal;
    std::string selected;
    std::string selectedUser;
    std::string selectedPassword;
    std::string selectedDomain;
};

} // namespace

CKvRasObject* CreateKvRasObject()
{
    // Gives null instead of an exception when memory runs out.
    return new (std::nothrow) CSimulatedKvRas;
}
