// Resource and command numbers. Kept by hand, grouped by the resource that uses
// them; the numbers are fixed because other programs' settings and help topics
// refer to them.
#ifndef QUORBINET_RESOURCE_H
#define QUORBINET_RESOURCE_H

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Every dialog's Help button; the dialog procedures' help answers this id.
#define IDC_HELP_BUTTON 3

// Icons
#define IDI_MAIL_NEW 109
#define IDI_MAIL_CHECKING 137
#define IDI_MAIL_NORMAL 138
#define IDI_MAIL_ERROR 139
#define IDI_MAIL_NEW_ALTERNATE 140
#define IDI_MAIL_SUSPENDED 141
#define IDI_MAIL_UNREAD 142
#define IDI_PROGRAM_SMALL 143
// Icons of the property pages
#define IDI_PAGE_GENERAL 132
#define IDI_PAGE_ICONS 134
#define IDI_PAGE_MOUSE_ACTIONS 149
#define IDI_PAGE_SECURITY 150

// String table
#define IDS_FILTER_PROGRAMS 27
#define IDS_FILTER_MEDIA 28

// Menu 103 and the indexes of its popups
#define IDM_POPUPS 103
#define POPUP_CONTEXT_MENU 0
#define POPUP_SPECIAL_PARAMS 1
#define POPUP_ENVELOPE_COMMANDS 2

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

// Parameters of a notification text ("SpecialParams")
#define IDM_PARAM_AUTHOR 40009
#define IDM_PARAM_SUBJECT 40010
#define IDM_PARAM_DATE 40011
#define IDM_PARAM_PERCENT 40013
#define IDM_PARAM_TEXT 40025
#define IDM_PARAM_ACCOUNT 40026

// Commands of the envelope window ("EnvelopeCommands")
#define IDM_ENVELOPE_IGNORE_AUTHOR 40017
#define IDM_ENVELOPE_IGNORE_SUBJECT 40018
#define IDM_ENVELOPE_ADD_RULE 40019
#define IDM_ENVELOPE_DELETE 40020
#define IDM_ENVELOPE_HIDE 40021
#define IDM_ENVELOPE_REPLY 40022
#define IDM_ENVELOPE_FORWARD 40023
#define IDM_ENVELOPE_UNHIDE_ALL 40029

// About page, dialog "ABOUTBOX"
#define IDC_ABOUT_COMPANY 2005
#define IDC_ABOUT_DESCRIPTION 2006
#define IDC_ABOUT_VERSION 2007
#define IDC_ABOUT_COPYRIGHT 2008
#define IDC_ABOUT_OS_VERSION 2009
#define IDC_ABOUT_RUNNING_ON 2011
#define IDC_ABOUT_MAKER 2080

// Activity log window; its Close button is IDCANCEL
#define IDD_ACTIVITY_LOG 115
#define IDC_LOG_SHOW_EACH_ERROR 2112
#define IDC_LOG_CLEAR 2151
#define IDC_LOG_TEXT 2153
#define IDC_LOG_COPY 2156

// Notification window; its Close button is IDCANCEL
#define IDD_NOTIFICATION 111
#define IDC_NOTIFY_SUBJECT 2065
#define IDC_NOTIFY_RECEIVED 2067
#define IDC_NOTIFY_FROM 2072
#define IDC_NOTIFY_TEXT 2073

// Password prompt of an icon; its buttons are IDOK and IDCANCEL
#define IDD_PASSWORD_PROMPT 1084
#define IDC_PROMPT_PASSWORD 2049

// "Stay Connected" after a check that dialled; its buttons are IDOK ("&Stay
// Connected") and IDCANCEL ("&Disconnect")
#define IDD_STAY_CONNECTED 1140
#define IDC_STAY_ENTRY 2260
#define IDC_STAY_REMAINING 2261

// General page of the options sheet
#define IDD_GENERAL_PAGE 1135
#define IDC_GENERAL_RUN_ON_STARTUP 2062
#define IDC_GENERAL_USE_PLAYER 2131
#define IDC_GENERAL_LOGGING 2176
#define IDC_GENERAL_PLAYER_OPTIONS 2183

// "Create New Mail Account"; its buttons are IDOK and IDCANCEL
#define IDD_NEW_MAIL_ACCOUNT 125
#define IDC_NEW_ACCOUNT_LIST 2047

// "Detected Mail Systems"; its buttons are IDOK and IDCANCEL
#define IDD_DETECTED_MAIL_SYSTEMS 1136
#define IDC_DETECTED_LIST 2210

// Accounts dialog; Enter and Escape give IDOK and IDCANCEL
#define IDD_ACCOUNTS 124
#define IDC_ACCOUNTS_ADD 2124
#define IDC_ACCOUNTS_PROPERTIES 2133
#define IDC_ACCOUNTS_REMOVE 2138
#define IDC_ACCOUNTS_AUTO_DETECT 2141
#define IDC_ACCOUNTS_CLOSE 2143
#define IDC_ACCOUNTS_LIST 2193

// General page of an account's properties
#define IDD_ACCOUNT_GENERAL_PAGE 1150
#define IDC_ACCOUNT_NAME 2401
#define IDC_ACCOUNT_VENDOR 2402
#define IDC_ACCOUNT_MAIL_PROGRAM 2403
#define IDC_ACCOUNT_BROWSE 2404
#define IDC_ACCOUNT_PARAMETERS 2405
#define IDC_ACCOUNT_DIRECTORY 2406

// Mailbox page of a MAPI account's properties
#define IDD_MAPI_MAILBOX_PAGE 1151
#define IDC_MAPI_PROFILE 2410
#define IDC_MAPI_PASSWORD 2411
#define IDC_MAPI_STAY_LOGGED_IN 2412
#define IDC_MAPI_FORCE_DOWNLOAD 2413
#define IDC_MAPI_CLICK_MSN 2414

// Mailbox page of a POP3 or IMAP account's properties
#define IDD_SERVER_MAILBOX_PAGE 1152
#define IDC_SERVER_LABEL 2420
#define IDC_SERVER_NAME 2421
#define IDC_SERVER_PORT 2422
#define IDC_SERVER_SECURITY 2423
#define IDC_SEND_SERVER 2424
#define IDC_SEND_PORT 2425
#define IDC_SEND_SECURITY 2426
#define IDC_SEND_SIGN_IN 2427
#define IDC_SERVER_USER 2428
#define IDC_SERVER_PASSWORD 2429
#define IDC_SERVER_ADDRESS 2430
#define IDC_SERVER_FRIENDLY_NAME 2431

// Connection page of an account's properties
#define IDD_CONNECTION_PAGE 1153
#define IDC_DIAL_OPTION 2440
#define IDC_DIAL_ENTRY 2441
#define IDC_DIAL_USER 2442
#define IDC_DIAL_PASSWORD 2443
#define IDC_DIAL_STAY_CONNECTED 2444
#define IDC_DIAL_PROMPT 2445
#define IDC_DIAL_PROMPT_SECONDS 2446
#define IDC_DIAL_REDIAL 2447
#define IDC_DIAL_REDIAL_TRIES 2448
#define IDC_DIAL_REDIAL_MINUTES 2449
#define IDC_DIAL_REDIAL_SECONDS 2450

// Icons page of the options sheet
#define IDD_ICONS_PAGE 1085
#define IDC_ICONS_ADD 2051
#define IDC_ICONS_REMOVE 2054
#define IDC_ICONS_UP 2125
#define IDC_ICONS_PROPERTIES 2202
#define IDC_ICONS_LIST 2203
#define IDC_ICONS_DOWN 2204

// General page of an icon's properties
#define IDD_ICON_GENERAL_PAGE 1087
#define IDC_ICON_HIDE_IF_NO_NEW 2017
#define IDC_ICON_SHOW_UNREAD 2019
#define IDC_ICON_ALL_ACCOUNTS 2117
#define IDC_ICON_SHOW_NAME 2135
#define IDC_ICON_ACCOUNTS 2194
#define IDC_ICON_NAME 2205
#define IDC_ICON_DEFAULT_ACCOUNT 2206
#define IDC_ICON_PREVIEW 2209
#define IDC_ICON_COLOUR 2211

// Security page of an icon's properties
#define IDD_ICON_SECURITY_PAGE 1088
#define IDC_SECURITY_PASSWORD 2049
#define IDC_SECURITY_PROMPT_RUN_COMPOSE 2118
#define IDC_SECURITY_PROMPT_HEADERS 2134
#define IDC_SECURITY_PROMPT_ACTIONS 2159
#define IDC_SECURITY_PROMPT_OPTIONS 2162
#define IDC_SECURITY_CONFIRM 2207

// Mouse Actions page of an icon's properties
#define IDD_ICON_MOUSE_PAGE 1138
#define IDC_MOUSE_DOUBLE_CLICK 2219
#define IDC_MOUSE_SHIFT_DOUBLE_CLICK 2220
#define IDC_MOUSE_CTRL_DOUBLE_CLICK 2221

#endif
