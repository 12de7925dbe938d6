// The help file's pages by topic number: the one table that both the program
// (which opens a topic's page) and the build of the help file (which checks
// that every page it names is there) read, so that the two cannot drift.
#ifndef QUORBINET_BASE_HELPTOPICS_H
#define QUORBINET_BASE_HELPTOPICS_H

struct CHelpTopic
{
    unsigned long topic;
    // The page inside the help file.
    const char* page;
};

// One line per topic; the help build reads the lines as they stand, so each
// keeps the form {number, "page"}.
inline constexpr CHelpTopic kHelpTopics[] = {
    {3, "account-general.html"},
    {5, "schedule-entry.html"},
    {6, "notification-page.html"},
    {7, "about.html"},
    {11, "activity-log.html"},
    {13, "accounts-dialog.html"},
    {15, "velmarine.html"},
    {18, "envelope.html"},
    {19, "player-options.html"},
    {22, "envelope-options.html"},
    {32, "compose.html"},
    {41, "rule-action.html"},
    {47, "rule-condition.html"},
    {60, "rule-notification.html"},
    {61, "custom-notifications.html"},
    {88, "media-file.html"},
    {91, "general-page.html"},
    {102, "icon-general.html"},
    {110, "icons-page.html"},
    {111, "icon-security.html"},
    {118, "account-mapi.html"},
    {119, "account-server.html"},
    {137, "icon-mouse.html"},
    {138, "new-mail-account.html"},
    {160, "preview.html"},
    {185, "account-connection.html"},
    {198, "schedule-page.html"},
};

// The page of a topic, or null for a number the help file does not know.
inline const char* HelpPageOf(unsigned long topic)
{
    for (const CHelpTopic& entry : kHelpTopics)
        if (entry.topic == topic)
            return entry.page;
    return nullptr;
}

#endif
