// The record of one message seen on a server.
#ifndef QUORBINET_PROTOCOLS_MESSAGEINFO_H
#define QUORBINET_PROTOCOLS_MESSAGEINFO_H

#include <cstdint>
#include <string>

// One message found on an account's server, kept in the list of known
// messages, which identifies it by account and uid. The record owns uid and
// text, both allocated with new[]; it cannot be copied, since two copies
// would free them twice.
class CMessageInfo
{
  public:
    CMessageInfo() = default;
    CMessageInfo(const CMessageInfo&) = delete;
    CMessageInfo& operator=(const CMessageInfo&) = delete;
    virtual ~CMessageInfo();

    // Each copies as much of the text as its field holds.
    void SetAuthor(const char* from);
    void SetSubject(const char* subjectText);
    void SetReceived(const char* timeStamp);
    void SetAccount(const char* name);

    // Keeps a time stamp "%Y/%m/%d %H:%M:%S" without its seconds.
    void SetDate(const char* timeStamp);

    // Replaces uid by a copy of id; 0 when the copy cannot be allocated.
    int SetUid(const char* id);

    // Replaces text by a copy of fetched, in a buffer of just its length and
    // terminator; 0, leaving no text, when the copy cannot be allocated.
    int SetText(const std::string& fetched);

    char author[50] = {};
    char subject[50] = {};
    char date[17] = {};
    char* uid = nullptr;
    char received[21] = {};
    // A message just found counts as new.
    std::int32_t state = 2;
    std::int32_t previousState = 0;
    std::int32_t previewed = 0;
    std::int32_t size = 0;
    char account[61] = {};
    char* text = nullptr;
};

#endif
