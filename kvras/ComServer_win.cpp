#include "kvras/ComServer.h"

#include <new>
#include <string>

namespace
{

// Objects alive and locks taken through IClassFactory::LockServer: while
// either is nonzero the DLL stays loaded.
LONG g_objects = 0;
LONG g_locks = 0;

class CClassFactory final : public IClassFactory
{
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        if (iid != IID_IUnknown && iid != IID_IClassFactory)
        {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // The factory is a static object: counting its references keeps nothing alive.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        CKvRasObject* created = CreateKvRasObject();
        if (created == nullptr)
            return E_OUTOFMEMORY;
        const HRESULT result = created->QueryInterface(iid, object);
        created->Release();
        return result;
    }

    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override
    {
        if (lock)
            InterlockedIncrement(&g_locks);
        else
            InterlockedDecrement(&g_locks);
        return S_OK;
    }
};

CClassFactory g_factory;

std::wstring Widened(const char* text)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], length);
    return wide;
}

} // namespace

CKvRasObject::CKvRasObject()
{
    InterlockedIncrement(&g_objects);
}

CKvRasObject::~CKvRasObject()
{
    InterlockedDecrement(&g_objects);
}

HRESULT STDMETHODCALLTYPE CKvRasObject::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IKvRas)
        *object = static_cast<IKvRas*>(this);
    else if (iid == IID_ISupportErrorInfo)
        *object = static_cast<ISupportErrorInfo*>(this);
    else
        *object = OtherInterface(iid);
    if (*object == nullptr)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CKvRasObject::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&references));
}

ULONG STDMETHODCALLTYPE CKvRasObject::Release()
{
    const LONG left = InterlockedDecrement(&references);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE CKvRasObject::InterfaceSupportsErrorInfo(REFIID iid)
{
    return iid == IID_IKvRas ? S_OK : S_FALSE;
}

HRESULT Succeeded()
{
    SetErrorInfo(0, nullptr);
    return S_OK;
}

HRESULT Failed(const char* description)
{
    ICreateErrorInfo* creator = nullptr;
    if (FAILED(CreateErrorInfo(&creator)))
        return E_FAIL;
    std::wstring text = Widened(description);
    wchar_t source[] = L"KVRAS";
    creator->SetGUID(IID_IKvRas);
    creator->SetSource(source);
    creator->SetDescription(&text[0]);
    IErrorInfo* error = nullptr;
    if (SUCCEEDED(creator->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&error))))
    {
        SetErrorInfo(0, error);
        error->Release();
    }
    creator->Release();
    return E_FAIL;
}

HRESULT CopyOut(const char* text, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return E_INVALIDARG;
    lstrcpynA(buffer, text, size);
    return Succeeded();
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (clsid != CLSID_KvRas)
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(iid, object);
}

STDAPI DllCanUnloadNow()
{
    return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE;
}
