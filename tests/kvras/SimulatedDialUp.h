// The test build of the dial-up component: a phone book and connections that
// exist only in memory, scripted through ISimulatedDialUp, which the
// component's object answers besides IKvRas. Every call of IKvRas is written
// to a journal that tests compare with what they expect.
#ifndef QUORBINET_TESTS_KVRAS_SIMULATEDDIALUP_H
#define QUORBINET_TESTS_KVRAS_SIMULATEDDIALUP_H

#include "kvras/IKvRas.h"

// The manifest, beside the test programs, that names the test component.
constexpr char kSimulatedDialUpManifest[] = "SimulatedKvRas.manifest";

// {6C1D2F0A-3B8E-4D61-9A57-2E4F0B9C7D13}
constexpr IID IID_ISimulatedDialUp = {
    0x6c1d2f0a, 0x3b8e, 0x4d61, {0x9a, 0x57, 0x2e, 0x4f, 0x0b, 0x9c, 0x7d, 0x13}};

struct ISimulatedDialUp : public IUnknown
{
    // Forgets the phone book, the connections, the failures and the journal.
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    // An entry of the phone book, and how its dials end, one letter each in
    // order: 'u' the line comes up; 'b' the line is busy; 'o' busy, while
    // someone else brings the line up meanwhile. Dials past the list are busy.
    virtual HRESULT STDMETHODCALLTYPE AddEntry(const char* name, const char* dials) = 0;
    // Brings an entry's line up or down from outside the program.
    virtual HRESULT STDMETHODCALLTYPE SetConnected(const char* name, BOOL connected) = 0;
    // Every call of the IKvRas method of that name fails from now on.
    virtual HRESULT STDMETHODCALLTYPE FailCalls(const char* method) = 0;
    // The calls so far, one line each ("SetEntry A", "Dial A", "IsAnyConnected").
    virtual HRESULT STDMETHODCALLTYPE GetJournal(char* buffer, int size) = 0;
};

#endif
