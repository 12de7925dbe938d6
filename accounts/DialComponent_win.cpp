#include "accounts/DialComponent.h"

#include "base/ActivityLog.h"

#include <cstdio>

const CLSID CLSID_KvRas = {0x0236b4be, 0x4f3a, 0x462f, {0xb0, 0x0c, 0x30, 0xb9, 0x7a, 0xac, 0x1e, 0x3b}};
const IID IID_IKvRas = {0x4b0f7b24, 0x9e77, 0x4278, {0x95, 0x12, 0x9d, 0x5d, 0xfa, 0xb3, 0xf1, 0x68}};

namespace
{
IKvRas* g_kvras = nullptr;
}

IKvRas* DialComponent()
{
    if (g_kvras != nullptr)
        return g_kvras;
    void* instance = nullptr;
    if (FAILED(CoCreateInstance(CLSID_KvRas, nullptr, CLSCTX_INPROC_SERVER, IID_IKvRas, &instance)))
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

void LogDialComponentError()
{
    IErrorInfo* error = nullptr;
    if (GetErrorInfo(0, &error) != S_OK || error == nullptr)
        return;
    BSTR description = nullptr;
    if (SUCCEEDED(error->GetDescription(&description)) && SysStringLen(description) > 0)
    {
        char text[512];
        std::snprintf(text, sizeof text, "%ls", description);
        g_activityLog.AddError(text);
    }
    SysFreeString(description);
    error->Release();
}
