/*
 * Registers a class factory with COM for CLSID_KvRas, so that code in this process asking for that
 * class gets a CFakeKvRas. The constructor of CFakeDialComponent stores the phone book entries in
 * g_entries, initialises COM and registers the one static factory. Each CreateInstance then makes
 * a new object, which reads the entries from that shared list when asked for them. The destructor
 * undoes these steps in reverse, after the program has let go of its instance.
 */
#include "tests/win/FakeDialComponent.h"

#include "accounts/DialComponent.h"

#include <oleauto.h>

namespace
{

// Shared by the whole file because COM creates the objects and passes them no arguments. A later
// CFakeDialComponent replaces the list.
std::vector<std::wstring> g_entries;

class CFakeKvRas final : public IKvRas
{
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IKvRas))
        {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is copied first because the member no longer exists after delete.
        const ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE SetEntry(const char*, const char*, const char*, const char*) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsConnected(BOOL* connected) override
    {
        *connected = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Dial() override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE HangUp() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetPhoneBookEntries(VARIANT* entries) override
    {
        // The lower bound is 0, so the array's indices match those of g_entries; an empty list
        // gives an array of no elements.
        SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(g_entries.size()));
        for (LONG i = 0; i < static_cast<LONG>(g_entries.size()); ++i)
        {
            BSTR entry = SysAllocString(g_entries[static_cast<std::size_t>(i)].c_str());
            // SafeArrayPutElement stores its own copy of the string, so the local one is freed on
            // each turn.
            SafeArrayPutElement(array, &i, entry);
            SysFreeString(entry);
        }
        // The array now belongs to the caller, who frees it by clearing the VARIANT.
        entries->vt = VT_ARRAY | VT_BSTR;
        entries->parray = array;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsAnyConnected(BOOL* connected) override { return IsConnected(connected); }
    HRESULT STDMETHODCALLTYPE Reserved() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUser(char* buffer, int) override { return Empty(buffer); }
    HRESULT STDMETHODCALLTYPE GetPassword(char* buffer, int) override { return Empty(buffer); }
    HRESULT STDMETHODCALLTYPE GetDomain(char* buffer, int) override { return Empty(buffer); }
    HRESULT STDMETHODCALLTYPE OnCheckStart() override { return S_OK; }

  private:
    static HRESULT Empty(char* buffer)
    {
        buffer[0] = '\0';
        return S_OK;
    }

    // Starts at 1 for whoever creates the object; CreateInstance gives that reference up.
    ULONG references = 1;
};

class CFactory : public IClassFactory
{
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory))
        {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = this;
        return S_OK;
    }
    // The factory is a static object that no count may delete, so both counts are fixed and
    // QueryInterface adds none.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        CFakeKvRas* ras = new CFakeKvRas;
        const HRESULT result = ras->QueryInterface(iid, object);
        // Drops the creator's reference. On success the count goes 1, 2, 1 and the caller holds
        // the last one; for an unknown interface it goes 1, 0 and the object is deleted.
        ras->Release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

CFactory g_factory;

} // namespace

CFakeDialComponent::CFakeDialComponent(std::vector<std::wstring> entries)
{
    g_entries = std::move(entries);
    CoInitialize(nullptr);
    DWORD registered = 0;
    CoRegisterClassObject(CLSID_KvRas, &g_factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &registered);
    cookie = registered;
}

CFakeDialComponent::~CFakeDialComponent()
{
    // The program's instance must be released while COM is still initialised, so CoUninitialize
    // comes last.
    ReleaseDialComponent();
    CoRevokeClassObject(cookie);
    CoUninitialize();
}
