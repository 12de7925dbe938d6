# The demo of scripts/run: a mail server on 127.0.0.1 holding a few sample
# messages, and Quorbinet on a settings profile "demo" whose one POP3 account
# reads them, at its start and every minute. Sourced by scripts/run, after
# mailserver.sh; it uses the run command's prepare, choose_display,
# stop_headless_display and prefix.

DEMO_DIR=$BUILD_ROOT/demo
DEMO_STATE=$DEMO_DIR/mailserver
DEMO_PID_FILE=$DEMO_DIR/run.pid
readonly DEMO_PROFILE=demo DEMO_USER=demo DEMO_PASSWORD=quorbinet DEMO_MESSAGES=5

demo_is_running() {
    [ -f "$DEMO_PID_FILE" ] && kill -0 "$(cat "$DEMO_PID_FILE")" 2>/dev/null
}

# Ends what the demo started: its copy of the program, the mail server, and
# the headless display when the demo made it. Wine's own server for the
# prefix ends by itself once its last program has ended.
end_demo() {
    [ -n "${demo_program_pid:-}" ] && kill "$demo_program_pid" 2>/dev/null
    stop_mailserver "$DEMO_STATE"
    [ "${started_display:-}" = yes ] && stop_headless_display
    rm -f "$DEMO_PID_FILE"
    say "The demo has ended."
}

start_demo_mail() {
    start_mailserver "$DEMO_STATE"
    fill_mailbox "$DEMO_STATE" "$DEMO_USER" "$DEMO_PASSWORD" "$DEMO_MESSAGES"
    write_pop3_profile "$DEMO_PROFILE" Demo "$(mailserver_value "$DEMO_STATE" POP3_PORT)" "$DEMO_USER" \
        "$DEMO_PASSWORD" yes
}

# Runs in the foreground until the program ends: by "E&xit" in its tray menu,
# by scripts/run --stop, or by Ctrl+C here.
run_demo() {
    demo_is_running && die "the demo is already running; scripts/run --stop ends it"
    prepare
    mkdir -p "$DEMO_DIR"
    echo $$ >"$DEMO_PID_FILE"
    trap end_demo EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    start_demo_mail
    choose_display
    wine "$BUILD_ROOT/win32/bin/Quorbinet.exe" "mailbox=$DEMO_PROFILE" </dev/null >"$DEMO_DIR/run.log" 2>&1 &
    demo_program_pid=$!
    say "The demo runs on display $DISPLAY: Quorbinet checks the mailbox '$DEMO_USER' at once and every minute."
    say "Give it a new message with: scripts/run --demo-mail"
    say "End it with 'Exit' in its tray menu, Ctrl+C here, or: scripts/run --stop"
    wait "$demo_program_pid" || true
    demo_program_pid=
}

demo_mail() {
    demo_is_running || die "the demo is not running; start it with: scripts/run --demo"
    deliver_mail "$DEMO_STATE" "$DEMO_USER" 1
    say "A new message is in the demo mailbox; Quorbinet finds it at its next check, within a minute."
}
