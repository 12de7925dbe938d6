// KVRAS, the dial-up component: an in-process COM server outside the program
// that dials, hangs up and reads the phone book of Dial-Up Networking. One
// instance serves the whole process.
#ifndef QUORBINET_ACCOUNTS_DIALCOMPONENT_H
#define QUORBINET_ACCOUNTS_DIALCOMPONENT_H

#include <oaidl.h>
#include <windows.h>

// {0236B4BE-4F3A-462F-B00C-30B97AAC1E3B}
extern const CLSID CLSID_KvRas;
// {4B0F7B24-9E77-4278-9512-9D5DFAB3F168}
extern const IID IID_IKvRas;

// The methods in slot order; every one reports failure as a negative HRESULT.
// SetEntry selects the entry and credentials that IsConnected, Dial, GetUser,
// GetPassword and GetDomain then act on.
struct IKvRas : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SetEntry(const char* entry, const char* user, const char* password,
                                               const char* domain) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsConnected(BOOL* connected) = 0;
    virtual HRESULT STDMETHODCALLTYPE Dial() = 0;
    virtual HRESULT STDMETHODCALLTYPE HangUp() = 0;
    // A VT_ARRAY of BSTR, one per phone-book entry; the caller clears it.
    virtual HRESULT STDMETHODCALLTYPE GetPhoneBookEntries(VARIANT* entries) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsAnyConnected(BOOL* connected) = 0;
    // Kept for the layout of the interface; the program never calls it.
    virtual HRESULT STDMETHODCALLTYPE Reserved() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUser(char* buffer, int size) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPassword(char* buffer, int size) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDomain(char* buffer, int size) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnCheckStart() = 0;
};

// The process's instance, created on first need. When creation fails, writes
// "Unable to create KVRAS" to the activity log and returns null; the next call
// tries again. The calling thread has initialised COM.
IKvRas* DialComponent();

// The instance when one has been created, else null; never creates one.
IKvRas* CreatedDialComponent();

// Releases the instance if one was ever created; called once, at exit.
void ReleaseDialComponent();

// After a failed call: writes the description of the thread's COM error object,
// when it has one, to the activity log as an error.
void LogDialComponentError();

#endif
