#include "accounts/DialComponent.h"

#include "base/ActivityLog.h"

#include <cstdio>
#include <cstring>

namespace
{

IKvRas* g_kvras = nullptr;
const char* g_manifest = kDialComponentManifest;

// The manifest's full path in the program's folder; false when it does not fit.
bool ManifestPath(char (&path)[MAX_PATH])
{
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    char* folderEnd = std::strrchr(path, '\\');
    if (folderEnd == nullptr)
        return false;
    const std::size_t folderLength = static_cast<std::size_t>(folderEnd + 1 - path);
    return std::snprintf(folderEnd + 1, MAX_PATH - folderLength, "%s", g_manifest) <
           static_cast<int>(MAX_PATH - folderLength);
}

// The context from the manifest beside the program, active while it lives;
// none (the registry alone is asked) when the manifest is missing.
class CManifestContext
{
  public:
    CManifestContext()
    {
        char path[MAX_PATH];
        if (!ManifestPath(path))
            return;
        ACTCTXA description{};
        description.cbSize = sizeof description;
        description.lpSource = path;
        context = CreateActCtxA(&description);
        if (context != INVALID_HANDLE_VALUE && !ActivateActCtx(context, &cookie))
            cookie = 0;
    }
    ~CManifestContext()
    {
        if (cookie != 0)
            DeactivateActCtx(0, cookie);
        if (context != INVALID_HANDLE_VALUE)
            ReleaseActCtx(context);
    }
    CManifestContext(const CManifestContext&) = delete;
    CManifestContext& operator=(const CManifestContext&) = delete;

  private:
    HANDLE context = INVALID_HANDLE_VALUE;
    ULONG_PTR cookie = 0;
};

} // namespace

IKvRas* DialComponent()
{
    if (g_kvras != nullptr)
        return g_kvras;
    void* instance = nullptr;
    HRESULT created = E_FAIL;
    {
        // The DLL stays loaded once the object exists, so the context is
        // needed only while the class is looked up.
        const CManifestContext context;
        created = CoCreateInstance(CLSID_KvRas, nullptr, CLSCTX_INPROC_SERVER, IID_IKvRas, &instance);
    }
    if (FAILED(created))
    {
        g_activityLog.AddError("Unable to create KVRAS");
        return nullptr;
    }
    g_kvras = static_cast<IKvRas*>(instance);
    return g_kvras;
}

IKvRas* CreatedDialComponent()
{
    return g_kvras;
}

void ReleaseDialComponent()
{
    if (g_kvras == nullptr)
        return;
    g_kvras->Release();
    g_kvras = nullptr;
}

const char* UseDialComponentManifest(const char* fileName)
{
    const char* const previous = g_manifest;
    g_manifest = fileName;
    return previous;
}

void ReportComponentError()
{
    IErrorInfo* error = nullptr;
    if (GetErrorInfo(0, &error) != S_OK || error == nullptr)
        return;
    BSTR description = nullptr;
    if (SUCCEEDED(error->GetDescription(&description)) && SysStringLen(description) > 0)
    {
        char text[sizeof CLogEntry::text];
        std::snprintf(text, sizeof text, "%ls", description);
        g_activityLog.AddError(text);
    }
    SysFreeString(description);
    error->Release();
}
