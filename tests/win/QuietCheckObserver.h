// A check observer for tests that read only what the check did to the
// accounts and the message list.
#ifndef QUORBINET_TESTS_WIN_QUIETCHECKOBSERVER_H
#define QUORBINET_TESTS_WIN_QUIETCHECKOBSERVER_H

#include "check/CheckRun.h"

class CQuietCheckObserver : public CCheckObserver
{
  public:
    void AccountChecking(const char*) override {}
    void AccountChecked(const char*) override {}
    void AnnounceNewMail(CMessageList&, const CCheckProgress&) override {}
    void CheckEnded(const CMessageList&) override {}
};

#endif
