// What the notification pass shows, plays and does, carried out by the
// program's windows and mail servers on behalf of the main window.
#ifndef QUORBINET_APP_PROGRAMNOTIFICATIONS_H
#define QUORBINET_APP_PROGRAMNOTIFICATIONS_H

// From the start of the main window to its end, the notification pass works
// through the program; before and after it, through nothing.
void AttachNotifications();
void DetachNotifications();

#endif
