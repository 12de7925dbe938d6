// A dial-up component of the test's own, registered in this process for the
// class that the program creates, so that pages and commands meet a machine
// with Dial-Up Networking: a phone book of the entries given, nothing
// connected, and dialling that fails.
#ifndef QUORBINET_TESTS_WIN_FAKEDIALCOMPONENT_H
#define QUORBINET_TESTS_WIN_FAKEDIALCOMPONENT_H

#include <string>
#include <vector>

// Initialises COM for the thread while it lives; the program's instance of
// the component is released when it goes.
class CFakeDialComponent
{
  public:
    explicit CFakeDialComponent(std::vector<std::wstring> entries);
    ~CFakeDialComponent();
    CFakeDialComponent(const CFakeDialComponent&) = delete;
    CFakeDialComponent& operator=(const CFakeDialComponent&) = delete;

  private:
    unsigned long cookie = 0;
};

#endif
