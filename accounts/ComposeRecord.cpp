/*
 * Holds a message's texts and cuts its recipients into pieces. The pieces are a snapshot: after
 * recipients changes, SplitRecipients must run again before Recipient reflects it.
 */
#include "accounts/ComposeRecord.h"

#include "protocols/SmtpReplies.h"

namespace
{
void TakeText(std::string& field, const char* text)
{
    if (text != nullptr && text[0] != '\0')
        field = text;
}
} // namespace

void CComposeRecord::SetSubject(const char* text)
{
    TakeText(subject, text);
}

void CComposeRecord::SetBody(const char* text)
{
    TakeText(body, text);
}

void CComposeRecord::SetRecipients(const char* text)
{
    TakeText(recipients, text);
}

int CComposeRecord::SplitRecipients()
{
    pieces = SplitRecipientList(recipients);
    return static_cast<int>(pieces.size());
}

const char* CComposeRecord::Recipient(int i) const
{
    // An index outside the last split throws std::out_of_range. The pointer holds until the next
    // split.
    return pieces.at(static_cast<std::size_t>(i)).c_str();
}
