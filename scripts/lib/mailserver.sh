# A private mail server for the project's commands (the tests' Dovecot,
# tests/servers/dovecot/instance), mailboxes filled with generated messages
# (mailbox.py), and settings profiles whose one POP3 account reads such a
# mailbox. Sourced after environment.sh, never run.

MAILSERVER_COMMAND=$ROOT/tests/servers/dovecot/instance
MAILBOX_COMMAND=$ROOT/scripts/lib/mailbox.py
SETTINGS_KEY='HKEY_CURRENT_USER\Software\Velmarine\Quorbinet 2.0'

# start_mailserver STATE: POP3 and IMAP on free ports of 127.0.0.1, all its
# state in STATE. It runs in a session of its own: whoever starts it stops it.
start_mailserver() {
    "$MAILSERVER_COMMAND" start "$1" 2>"$1.log" || { cat "$1.log" >&2; die "the mail server did not start"; }
}

stop_mailserver() {
    "$MAILSERVER_COMMAND" stop "$1" || true
}

# mailserver_value STATE KEY: a value of the server's description.
mailserver_value() {
    sed -n "s/^$2=//p" "$1/server.info" | head -n 1
}

# fill_mailbox STATE USER PASSWORD COUNT: the user's mailbox holds COUNT
# generated messages and nothing else.
fill_mailbox() {
    python3 "$MAILBOX_COMMAND" fill "$1/server.info" "$2" "$3" "$4"
}

# deliver_mail STATE USER COUNT: COUNT more messages arrive for the user.
deliver_mail() {
    python3 "$MAILBOX_COMMAND" deliver "$1/server.info" "$2" "$3"
}

# The text as the bytes of a registry string (hex(1)), scrambled in the
# older form in which the program still reads passwords (accounts/Scramble.h):
# each byte b becomes ((b + 0x3F) mod 256) XOR 0x3F.
scrambled_string_bytes() {
    local text=$1 i code bytes=
    for ((i = 0; i < ${#text}; i++)); do
        printf -v code '%d' "'${text:i:1}"
        printf -v code '%02x' $((((code + 0x3F) & 0xFF) ^ 0x3F))
        bytes+=$code,
    done
    printf '%s00' "$bytes"
}

# The schedule part of a profile: every minute with a check at start, or none.
schedule_values() {
    local key=$1 every_minute=$2
    if [ "$every_minute" = yes ]; then
        printf '[%s\\Schedule]\n"Count"=dword:00000001\n"CheckOnStart"=dword:00000001\n\n' "$key"
        printf '[%s\\Schedule\\1]\n"EventType"=dword:00000001\n"Interval"=dword:00000001\n' "$key"
        printf '"IntervalType"=dword:00000000\n"Days"=dword:0000007f\n"CheckAllMailSystems"=dword:00000001\n'
    else
        printf '[%s\\Schedule]\n"Count"=dword:00000000\n"CheckOnStart"=dword:00000000\n' "$key"
    fi
}

# write_pop3_profile PROFILE ACCOUNT PORT USER PASSWORD EVERY_MINUTE: replaces
# the settings profile PROFILE of the Wine prefix in use (wine_environment)
# by one POP3 account named ACCOUNT on 127.0.0.1:PORT; EVERY_MINUTE "yes"
# checks it at start and every minute, anything else only on demand.
write_pop3_profile() {
    local profile=$1 account=$2 port=$3 user=$4 password=$5 every_minute=$6
    local key="$SETTINGS_KEY\\$profile" file
    file=$(mktemp --suffix=.reg)
    {
        printf 'REGEDIT4\n\n[-%s]\n\n' "$key"
        printf '[%s\\Accounts]\n"Count"=dword:00000001\n\n' "$key"
        printf '[%s\\Accounts\\Account0]\n"MailSystemType"=dword:00000002\n"Name"="%s"\n' "$key" "$account"
        printf '"MailServer"="127.0.0.1"\n"Port"=dword:%08x\n"Profile"="%s"\n' "$port" "$user"
        printf '"MailPassword"=hex(1):%s\n\n' "$(scrambled_string_bytes "$password")"
        schedule_values "$key" "$every_minute"
    } >"$file"
    wine regedit /S "$(winepath -w "$file")" || { rm -f "$file"; die "writing the settings profile $profile failed"; }
    rm -f "$file"
}
