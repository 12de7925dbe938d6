// One message on its way into and out of the compose dialog: its texts, the
// window that owns the dialog, and its recipients one by one.
#ifndef QUORBINET_ACCOUNTS_COMPOSERECORD_H
#define QUORBINET_ACCOUNTS_COMPOSERECORD_H

#include "base/OwnerWindow.h"

#include <string>
#include <vector>

// The record keeps copies of its texts; an empty text stands for none.
class CComposeRecord
{
  public:
    explicit CComposeRecord(OwnerWindow owner) : ownerWindow(owner) {}
    virtual ~CComposeRecord() = default;

    // Each takes text when it is neither null nor empty, and otherwise keeps
    // the field as it is.
    void SetSubject(const char* text);
    void SetBody(const char* text);
    void SetRecipients(const char* text);

    // Cuts recipients at every "," and ";" outside quoted display names and
    // angle brackets (SplitRecipientList) and returns the number of pieces,
    // 0 without recipients. The pieces are not trimmed: "a; b;" gives "a",
    // " b" and "".
    int SplitRecipients();
    // The i-th piece of the last split.
    const char* Recipient(int i) const;

    std::string subject;
    std::string body;
    // One or more addresses separated by "," or ";".
    std::string recipients;
    OwnerWindow ownerWindow;

  private:
    std::vector<std::string> pieces;
};

#endif
