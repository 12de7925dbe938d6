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
// Icons of the envelope's rows; a locked row shows the Security page's key
#define IDI_ROW_CLOSED 130
#define IDI_ROW_OPENED 121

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

// "Quorbinet Compose Message"; its Cancel button is IDCANCEL
#define IDD_COMPOSE 1079
#define IDC_COMPOSE_SEND 2001
#define IDC_COMPOSE_SUBJECT 2065
#define IDC_COMPOSE_TEXT 2073
#define IDC_COMPOSE_TO 2187

// Mouse Actions page of an icon's properties
#define IDD_ICON_MOUSE_PAGE 1138
#define IDC_MOUSE_DOUBLE_CLICK 2219
#define IDC_MOUSE_SHIFT_DOUBLE_CLICK 2220
#define IDC_MOUSE_CTRL_DOUBLE_CLICK 2221

// Envelope window "New Message Envelope Information"; its hidden cancel is
// IDCANCEL and its Help button IDC_HELP_BUTTON
#define IDD_ENVELOPE 106
#define IDC_ENVELOPE_PREVIEW 2022
#define IDC_ENVELOPE_LIST 2036
#define IDC_ENVELOPE_CLOSE 2143
#define IDC_ENVELOPE_COMMANDS 2186
#define IDC_ENVELOPE_PANE 2220
#define IDC_ENVELOPE_OPTIONS 2224
#define IDC_ENVELOPE_RUN_MAIL 2229

// "Envelope Options"; its buttons are IDOK, IDCANCEL and IDC_HELP_BUTTON
#define IDD_ENVELOPE_OPTIONS 1139
#define IDC_ENVELOPE_ON_TOP 2115
#define IDC_ENVELOPE_FONT 2149
#define IDC_ENVELOPE_COLUMNS 2223
#define IDC_ENVELOPE_SHOW_PANE 2225
#define IDC_ENVELOPE_UP 2240
#define IDC_ENVELOPE_DOWN 2241

// "Quorbinet Message Preview"; its Close button is IDCANCEL
#define IDD_PREVIEW 1077
#define IDC_PREVIEW_SUBJECT 2065
#define IDC_PREVIEW_DATE 2067
#define IDC_PREVIEW_FROM 2072
#define IDC_PREVIEW_TEXT 2073
#define IDC_PREVIEW_NEXT 2120
#define IDC_PREVIEW_REPLY 2214
#define IDC_PREVIEW_FORWARD 2217
#define IDC_PREVIEW_PREVIOUS 2221

#endif
