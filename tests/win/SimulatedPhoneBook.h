// The test build of the dial-up component in place of KVRAS, with a phone
// book of the entries given, or no component at all, while it lives.
#ifndef QUORBINET_TESTS_WIN_SIMULATEDPHONEBOOK_H
#define QUORBINET_TESTS_WIN_SIMULATEDPHONEBOOK_H

#include <initializer_list>

// Initialises COM for the thread while it lives; the program's instance of
// the component is released when it goes.
class CSimulatedPhoneBook
{
  public:
    // A machine with Dial-Up Networking and these entries.
    explicit CSimulatedPhoneBook(std::initializer_list<const char*> entries);
    // A machine where no dial-up component can be created.
    CSimulatedPhoneBook();
    ~CSimulatedPhoneBook();
    CSimulatedPhoneBook(const CSimulatedPhoneBook&) = delete;
    CSimulatedPhoneBook& operator=(const CSimulatedPhoneBook&) = delete;

  private:
    const char* previousManifest = nullptr;
};

#endif
