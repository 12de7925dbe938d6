/*
 * Switches the process to the manifest of a simulated dial-up component and fills its phone book,
 * or to one that yields no component; destruction undoes the switch.
 */
#include "tests/win/SimulatedPhoneBook.h"

#include "accounts/DialComponent.h"
#include "tests/kvras/SimulatedDialUp.h"

namespace
{

// Names no file beside the test program.
constexpr char kNoManifest[] = "NoDialComponent.manifest";

} // namespace

CSimulatedPhoneBook::CSimulatedPhoneBook(std::initializer_list<const char*> entries)
{
    CoInitialize(nullptr);
    previousManifest = UseDialComponentManifest(kSimulatedDialUpManifest);
    ISimulatedDialUp* simulation = nullptr;
    IKvRas* component = DialComponent();
    // Without the simulation the entries are skipped, but the destructor still restores
    // everything.
    if (component == nullptr ||
        component->QueryInterface(IID_ISimulatedDialUp, reinterpret_cast<void**>(&simulation)) != S_OK)
        return;
    simulation->Reset();
    for (const char* entry : entries)
        simulation->AddEntry(entry, "u");
    simulation->Release();
}

CSimulatedPhoneBook::CSimulatedPhoneBook()
{
    CoInitialize(nullptr);
    previousManifest = UseDialComponentManifest(kNoManifest);
}

CSimulatedPhoneBook::~CSimulatedPhoneBook()
{
    // Must come before CoUninitialize, since a COM object may not outlive its apartment.
    ReleaseDialComponent();
    UseDialComponentManifest(previousManifest);
    CoUninitialize();
}
