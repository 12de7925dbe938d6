// The dial-up component over the system's Remote Access Service: the default
// phone book, its entries' stored credentials, and the connections that RAS
// lists. A machine without dial-up has no entries and no connections, so
// nothing is connected and every dial fails with the reason.
#include "kvras/ComServer.h"

#include <ras.h>
#include <raserror.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace
{

// The headers name the structures through macros, which cannot be used where
// a type is written as a value (RASCONNA{}).
using RasConnection = tagRASCONNA;
using RasConnectionStatus = tagRASCONNSTATUSA;
using RasDialParams = tagRASDIALPARAMSA;
using RasEntryName = tagRASENTRYNAMEA;

// How long a hang-up may take to end the connection before it is left to RAS.
constexpr int kHangUpWaitMs = 3000;
constexpr int kHangUpPollMs = 50;

std::string RasErrorText(DWORD code)
{
    char text[512] = {};
    if (RasGetErrorStringA(static_cast<UINT>(code), text, sizeof text) != 0 || text[0] == '\0')
        std::snprintf(text, sizeof text, "Remote Access error %lu.", static_cast<unsigned long>(code));
    return text;
}

// Failed() with "what: the reason RAS gives".
HRESULT RasFailed(const char* what, DWORD code)
{
    const std::string description = std::string(what) + ": " + RasErrorText(code);
    return Failed(description.c_str());
}

// The names in the default phone book; false with code when RAS fails.
bool PhoneBookEntries(std::vector<std::string>& names, DWORD& code)
{
    std::vector<RasEntryName> entries(1);
    entries[0].dwSize = sizeof(RasEntryName);
    DWORD bytes = sizeof(RasEntryName);
    DWORD count = 0;
    code = RasEnumEntriesA(nullptr, nullptr, entries.data(), &bytes, &count);
    if (code == ERROR_BUFFER_TOO_SMALL)
    {
        entries.resize(bytes / sizeof(RasEntryName) + 1);
        for (RasEntryName& entry : entries)
            entry.dwSize = sizeof(RasEntryName);
        bytes = static_cast<DWORD>(entries.size() * sizeof(RasEntryName));
        code = RasEnumEntriesA(nullptr, nullptr, entries.data(), &bytes, &count);
    }
    if (code != ERROR_SUCCESS)
        return false;
    for (DWORD i = 0; i < count && i < entries.size(); ++i)
        names.emplace_back(entries[i].szEntryName);
    return true;
}

// The connections RAS knows of; false with code when RAS fails.
bool Connections(std::vector<RasConnection>& connections, DWORD& code)
{
    connections.assign(1, RasConnection{});
    connections[0].dwSize = sizeof(RasConnection);
    DWORD bytes = sizeof(RasConnection);
    DWORD count = 0;
    code = RasEnumConnectionsA(connections.data(), &bytes, &count);
    if (code == ERROR_BUFFER_TOO_SMALL)
    {
        connections.assign(bytes / sizeof(RasConnection) + 1, RasConnection{});
        for (RasConnection& connection : connections)
            connection.dwSize = sizeof(RasConnection);
        bytes = static_cast<DWORD>(connections.size() * sizeof(RasConnection));
        code = RasEnumConnectionsA(connections.data(), &bytes, &count);
    }
    if (code != ERROR_SUCCESS)
        return false;
    connections.resize(count < connections.size() ? count : connections.size());
    return true;
}

// A listed connection may still be dialling or already ending.
bool IsUp(HRASCONN connection)
{
    RasConnectionStatus status{};
    status.dwSize = sizeof status;
    return RasGetConnectStatusA(connection, &status) == ERROR_SUCCESS &&
           status.rasconnstate == RASCS_Connected;
}

// RAS wants the handle's state machine to run down before the port is free
// again for the next dial.
void HangUpAndWait(HRASCONN connection)
{
    if (RasHangUpA(connection) != ERROR_SUCCESS)
        return;
    RasConnectionStatus status{};
    status.dwSize = sizeof status;
    for (int waited = 0; waited < kHangUpWaitMs; waited += kHangUpPollMs)
    {
        if (RasGetConnectStatusA(connection, &status) == ERROR_INVALID_HANDLE)
            return;
        Sleep(kHangUpPollMs);
    }
}

class CKvRas final : public CKvRasObject
{
  public:
    HRESULT STDMETHODCALLTYPE SetEntry(const char* entry, const char* user, const char* password,
                                       const char* domain) override
    {
        if (entry == nullptr || entry[0] == '\0')
            return Failed("No dial-up connection is chosen for this account.");
        selected = RasDialParams{};
        lstrcpynA(selected.szEntryName, entry, sizeof selected.szEntryName);
        Keep(user, selected.szUserName, sizeof selected.szUserName);
        Keep(password, selected.szPassword, sizeof selected.szPassword);
        Keep(domain, selected.szDomain, sizeof selected.szDomain);
        return Succeeded();
    }

    HRESULT STDMETHODCALLTYPE IsConnected(BOOL* connected) override
    {
        if (connected == nullptr)
            return E_POINTER;
        *connected = FALSE;
        HRASCONN connection = nullptr;
        DWORD code = ERROR_SUCCESS;
        if (!FindSelectedConnection(connection, code))
            return RasFailed("Unable to list the dial-up connections", code);
        *connected = connection != nullptr && IsUp(connection);
        return Succeeded();
    }

    HRESULT STDMETHODCALLTYPE Dial() override
    {
        if (selected.szEntryName[0] == '\0')
            return Failed("No dial-up connection is chosen for this account.");
        const std::string what = std::string("Unable to dial '") + selected.szEntryName + "'";
        DWORD code = ERROR_SUCCESS;
        if (!InPhoneBook(code))
        {
            if (code != ERROR_SUCCESS)
                return RasFailed(what.c_str(), code);
            return Failed((what + ": there is no such entry in the Dial-Up Networking phone book.").c_str());
        }
        RasDialParams params{};
        if ((code = StoredParams(params)) != ERROR_SUCCESS)
            return RasFailed(what.c_str(), code);
        Override(params);
        HRASCONN connection = nullptr;
        code = RasDialA(nullptr, nullptr, &params, 0, nullptr, &connection);
        SecureZeroMemory(params.szPassword, sizeof params.szPassword);
        if (code != ERROR_SUCCESS)
        {
            // RAS hands out a handle even for a failed dial, and keeps the
            // port until it is hung up.
            if (connection != nullptr)
                HangUpAndWait(connection);
            return RasFailed(what.c_str(), code);
        }
        return Succeeded();
    }

    HRESULT STDMETHODCALLTYPE HangUp() override
    {
        HRASCONN connection = nullptr;
        DWORD code = ERROR_SUCCESS;
        if (!FindSelectedConnection(connection, code))
            return RasFailed("Unable to list the dial-up connections", code);
        if (connection != nullptr)
            HangUpAndWait(connection);
        return Succeeded();
    }

    HRESULT STDMETHODCALLTYPE GetPhoneBookEntries(VARIANT* entries) override
    {
        if (entries == nullptr)
            return E_POINTER;
        VariantInit(entries);
        std::vector<std::string> names;
        DWORD code = ERROR_SUCCESS;
        if (!PhoneBookEntries(names, code))
            return RasFailed("Unable to read the Dial-Up Networking phone book", code);
        SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(names.size()));
        if (array == nullptr)
            return Failed("Out of memory while reading the Dial-Up Networking phone book.");
        for (LONG i = 0; i < static_cast<LONG>(names.size()); ++i)
        {
            if (!PutName(array, i, names[static_cast<std::size_t>(i)]))
            {
                SafeArrayDestroy(array);
                return Failed("Out of memory while reading the Dial-Up Networking phone book.");
            }
        }
        entries->vt = VT_ARRAY | VT_BSTR;
        entries->parray = array;
        return Succeeded();
    }

    HRESULT STDMETHODCALLTYPE IsAnyConnected(BOOL* connected) override
    {
        if (connected == nullptr)
            return E_POINTER;
        *connected = FALSE;
        std::vector<RasConnection> connections;
        DWORD code = ERROR_SUCCESS;
        if (!Connections(connections, code))
            return RasFailed("Unable to list the dial-up connections", code);
        for (const RasConnection& connection : connections)
            *connected = *connected || IsUp(connection.hrasconn);
        return Succeeded();
    }

    HRESULT STDMETHODCALLTYPE GetUser(char* buffer, int size) override
    {
        RasDialParams params{};
        const HRESULT read = ReadStored(params);
        return FAILED(read) ? read : CopyOut(params.szUserName, buffer, size);
    }
    HRESULT STDMETHODCALLTYPE GetPassword(char* buffer, int size) override
    {
        RasDialParams params{};
        HRESULT result = ReadStored(params);
        if (SUCCEEDED(result))
            result = CopyOut(params.szPassword, buffer, size);
        SecureZeroMemory(params.szPassword, sizeof params.szPassword);
        return result;
    }
    HRESULT STDMETHODCALLTYPE GetDomain(char* buffer, int size) override
    {
        RasDialParams params{};
        const HRESULT read = ReadStored(params);
        return FAILED(read) ? read : CopyOut(params.szDomain, buffer, size);
    }

    HRESULT STDMETHODCALLTYPE OnCheckStart() override { return Succeeded(); }

  private:
    ~CKvRas() override { SecureZeroMemory(&selected, sizeof selected); }

    // An empty or missing credential is left to the entry's stored one.
    static void Keep(const char* given, char* field, int size)
    {
        if (given != nullptr)
            lstrcpynA(field, given, size);
    }

    void Override(RasDialParams& params) const
    {
        if (selected.szUserName[0] != '\0')
            lstrcpynA(params.szUserName, selected.szUserName, sizeof params.szUserName);
        if (selected.szPassword[0] != '\0')
            lstrcpynA(params.szPassword, selected.szPassword, sizeof params.szPassword);
        if (selected.szDomain[0] != '\0')
            lstrcpynA(params.szDomain, selected.szDomain, sizeof params.szDomain);
    }

    DWORD StoredParams(RasDialParams& params) const
    {
        params = RasDialParams{};
        params.dwSize = sizeof params;
        lstrcpynA(params.szEntryName, selected.szEntryName, sizeof params.szEntryName);
        BOOL hasPassword = FALSE;
        return RasGetEntryDialParamsA(nullptr, &params, &hasPassword);
    }

    // False with code 0 when the phone book holds no entry of that name.
    bool InPhoneBook(DWORD& code) const
    {
        std::vector<std::string> names;
        if (!PhoneBookEntries(names, code))
            return false;
        for (const std::string& name : names)
        {
            if (lstrcmpiA(name.c_str(), selected.szEntryName) == 0)
                return true;
        }
        return false;
    }

    // The selected entry's connection, or null when RAS lists none for it.
    bool FindSelectedConnection(HRASCONN& found, DWORD& code) const
    {
        found = nullptr;
        std::vector<RasConnection> connections;
        if (!Connections(connections, code))
            return false;
        for (const RasConnection& connection : connections)
        {
            if (selected.szEntryName[0] != '\0' &&
                lstrcmpiA(connection.szEntryName, selected.szEntryName) == 0)
                found = connection.hrasconn;
        }
        return true;
    }

    HRESULT ReadStored(RasDialParams& params) const
    {
        const DWORD code = StoredParams(params);
        if (code == ERROR_SUCCESS)
            return S_OK;
        return RasFailed(
            (std::string("Unable to read the settings of '") + selected.szEntryName + "'").c_str(), code);
    }

    static bool PutName(SAFEARRAY* array, LONG index, const std::string& name)
    {
        const int length = MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, nullptr, 0);
        if (length <= 0)
            return false;
        BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(length - 1));
        if (text == nullptr)
            return false;
        MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, text, length);
        // The array takes a copy.
        const HRESULT put = SafeArrayPutElement(array, &index, text);
        SysFreeString(text);
        return SUCCEEDED(put);
    }

    RasDialParams selected{};
};

} // namespace

CKvRasObject* CreateKvRasObject()
{
    return new (std::nothrow) CKvRas;
}
