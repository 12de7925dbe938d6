// Resource and command numbers. Kept by hand, grouped by the resource that uses
// them; the numbers are fixed because other programs' settings and help topics
// refer to them.
#ifndef QUORBINET_RESOURCE_H
#define QUORBINET_RESOURCE_H

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Icons
#define IDI_MAIL_NEW 109
#define IDI_MAIL_CHECKING 137
#define IDI_MAIL_NORMAL 138
#define IDI_MAIL_ERROR 139
#define IDI_MAIL_NEW_ALTERNATE 140
#define IDI_MAIL_SUSPENDED 141
#define IDI_MAIL_UNREAD 142
#define IDI_PROGRAM_SMALL 143

// String table
#define IDS_FILTER_PROGRAMS 27
#define IDS_FILTER_MEDIA 28

// Commands of the main window
#define IDM_RUN_MAIL_PROGRAM 40001
#define IDM_COMPOSE_MESSAGE 40002
#define IDM_ENVELOPE_INFORMATION 40003
#define IDM_CHECK_NOW 40004
#define IDM_OPTIONS 40005
#define IDM_NOTIFY_AGAIN 40007
#define IDM_ABOUT 40008
#define IDM_SUSPEND 40015
#define IDM_VIEW_LOG 40016
#define IDM_ACCOUNTS 40024
#define IDM_HELP_TOPICS 304
#define IDM_EXIT 106
#define IDM_CHECK_ACCOUNT_FIRST 50000

// Activity log window; its Close button is IDCANCEL
#define IDD_ACTIVITY_LOG 115
#define IDC_LOG_SHOW_EACH_ERROR 2112
#define IDC_LOG_CLEAR 2151
#define IDC_LOG_TEXT 2153
#define IDC_LOG_COPY 2156
#define IDC_LOG_HELP 3

#endif
