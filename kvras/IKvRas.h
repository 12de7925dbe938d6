// The interface of KVRAS, the dial-up component: an in-process COM server
// beside the program that dials, hangs up and reads the phone book of Dial-Up
// Networking. Texts are zero-terminated single-byte strings; every method
// reports failure as a negative HRESULT and leaves a COM error object with a
// description on the calling thread.
#ifndef QUORBINET_KVRAS_IKVRAS_H
#define QUORBINET_KVRAS_IKVRAS_H

#include <oaidl.h>
#include <windows.h>

// {0236B4BE-4F3A-462F-B00C-30B97AAC1E3B}; KvRas.manifest names the same class.
constexpr CLSID CLSID_KvRas = {0x0236b4be, 0x4f3a, 0x462f, {0xb0, 0x0c, 0x30, 0xb9, 0x7a, 0xac, 0x1e, 0x3b}};
// {4B0F7B24-9E77-4278-9512-9D5DFAB3F168}
constexpr IID IID_IKvRas = {0x4b0f7b24, 0x9e77, 0x4278, {0x95, 0x12, 0x9d, 0x5d, 0xfa, 0xb3, 0xf1, 0x68}};

// The methods in slot order. SetEntry selects the entry and credentials that
// IsConnected, Dial, HangUp, GetUser, GetPassword and GetDomain then act on.
struct IKvRas : public IUnknown
{
    // user, password and domain may be null: the entry's stored ones are used.
    virtual HRESULT STDMETHODCALLTYPE SetEntry(const char* entry, const char* user, const char* password,
                                               const char* domain) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsConnected(BOOL* connected) = 0;
    // Success means that the selected entry is connected now.
    virtual HRESULT STDMETHODCALLTYPE Dial() = 0;
    // Ends the selected entry's connection; nothing to end is no failure.
    virtual HRESULT STDMETHODCALLTYPE HangUp() = 0;
    // A VT_ARRAY of BSTR, one per phone-book entry; the caller clears it.
    virtual HRESULT STDMETHODCALLTYPE GetPhoneBookEntries(VARIANT* entries) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsAnyConnected(BOOL* connected) = 0;
    // Kept for the layout of the interface; never called.
    virtual HRESULT STDMETHODCALLTYPE Reserved() = 0;
    // The selected entry's stored credentials; buffers of size bytes.
    virtual HRESULT STDMETHODCALLTYPE GetUser(char* buffer, int size) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPassword(char* buffer, int size) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDomain(char* buffer, int size) = 0;
    // Called once at the start of every check run.
    virtual HRESULT STDMETHODCALLTYPE OnCheckStart() = 0;
};

#endif
