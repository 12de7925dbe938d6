# Shared by the project's commands: the packages they need, the builds, the
# Wine prefixes and the headless display. Sourced, never run.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_ROOT=${QUORBINET_BUILD:-$ROOT/build}
JOBS=${QUORBINET_JOBS:-$(nproc 2>/dev/null || echo 2)}

# Debian 12 packages: the cross and native toolchains, GoogleTest's sources,
# the native build's TLS library, Wine (32-bit, with the TLS library SChannel
# needs), a headless X server, the tests' mail server (with LMTP, through
# which their SMTP server delivers) and the tool that makes its certificates,
# the tests' SMTP server, NSIS for the installer, and chmcmd (fp-utils) to
# compile the help file with extract_chmLib (libchm-bin) to test it.
PACKAGES=(cmake make g++ python3 g++-mingw-w64-i686 googletest libssl-dev
          wine wine32:i386 wine64 libgnutls30:i386 xvfb xauth
          dovecot-core dovecot-pop3d dovecot-imapd dovecot-lmtpd openssl postfix
          nsis fp-utils libchm-bin)

say() { printf '%s\n' "$*" >&2; }
die() { say "error: $*"; exit 1; }

missing_packages() {
    local package
    for package in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
            printf '%s\n' "$package"
    done
}

ensure_packages() {
    local missing
    missing=$(missing_packages | tr '\n' ' ')
    [ -z "$missing" ] && return 0
    local install="dpkg --add-architecture i386 && apt-get update && apt-get install -y --no-install-recommends $missing"
    if [ "$(id -u)" -ne 0 ]; then
        say "Quorbinet needs these packages: $missing"
        say "Install them as root with:"
        say "  sudo sh -c '$install'"
        exit 1
    fi
    say "Installing $missing"
    export DEBIAN_FRONTEND=noninteractive
    # The tests run servers of their own: Postfix is left without a
    # configuration of the system's, and no package starts its service
    # (which would take port 25, or run on after the tests).
    echo "postfix postfix/main_mailer_type select No configuration" | debconf-set-selections
    local policy=/usr/sbin/policy-rc.d placed=
    if [ ! -e "$policy" ]; then
        printf '#!/bin/sh\nexit 101\n' >"$policy" && chmod +x "$policy" && placed=1
    fi
    local installed=0
    { dpkg --add-architecture i386 && apt-get update -q &&
        apt-get install -y -q --no-install-recommends $missing; } >"$BUILD_ROOT/apt.log" 2>&1 || installed=$?
    [ -n "$placed" ] && rm -f "$policy"
    [ $installed -eq 0 ] || { cat "$BUILD_ROOT/apt.log" >&2; die "package installation failed"; }
}

# configure_and_build DIR TARGETS [CMAKE ARGS...]; TARGETS is one or more
# target names, separated by blanks; "all" builds everything.
configure_and_build() {
    local dir=$1 targets
    read -ra targets <<<"$2"
    shift 2
    cmake -S "$ROOT" -B "$dir" "$@" >"$dir.configure.log" 2>&1 ||
        { cat "$dir.configure.log" >&2; die "configuring $dir failed"; }
    cmake --build "$dir" --target "${targets[@]}" -j "$JOBS" >"$dir.build.log" 2>&1 ||
        { grep -E -B2 -A6 'error|Error' "$dir.build.log" | head -n 80 >&2; die "building $dir failed (see $dir.build.log)"; }
}

# build_windows DIR TARGETS [CMAKE ARGS...]
build_windows() {
    local dir=$1 targets=$2
    shift 2
    configure_and_build "$dir" "$targets" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-i686-mingw.cmake" "$@"
}

# Quiet, hermetic Wine: no debug output, no Mono or Gecko prompts, no desktop
# entries written into $HOME, no debugger.
wine_environment() {
    export WINEPREFIX=$1
    export WINEARCH=win32
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
    export ALSA_CONFIG_PATH="$ROOT/cmake/null-audio.conf"
}

# A 32-bit prefix with a virtual desktop (fast window changes and a working
# notification area under Xvfb), no crash dialog, and sound through ALSA to
# its null device (see wine_environment).
ensure_wine_prefix() {
    local prefix=$1
    wine_environment "$prefix"
    # The marker's number grows whenever the settings below change, so that
    # a prefix made with older ones is made again.
    [ -f "$prefix/.quorbinet-ready-2" ] && return 0
    rm -rf "$prefix"
    mkdir -p "$prefix"
    wineboot -i >"$prefix.log" 2>&1 || { cat "$prefix.log" >&2; die "creating the Wine prefix failed"; }
    local settings
    settings=$(mktemp --suffix=.reg)
    cat >"$settings" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\Software\Wine\Drivers]
"Audio"="alsa"

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"Default"="1024x768"
REG
    wine regedit /S "$(winepath -w "$settings")" >>"$prefix.log" 2>&1
    rm -f "$settings"
    wineserver -w
    touch "$prefix/.quorbinet-ready-2"
}

# Starts Xvfb on a free display and exports DISPLAY; XVFB_PID tells which.
start_xvfb() {
    local displayfile
    displayfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
    XVFB_PID=$!
    local tries=0
    while [ ! -s "$displayfile" ]; do
        tries=$((tries + 1))
        [ $tries -gt 100 ] && die "Xvfb did not start"
        sleep 0.05
    done
    export DISPLAY=":$(cat "$displayfile")"
    rm -f "$displayfile"
}

# Runs a command with a resolver configuration that names only 127.0.0.1,
# where nothing answers, so that no test can send a name look-up off this
# machine; QUORBINET_PRIVATE_RESOLVER=1 tells the tests that need it. Needs a
# private mount namespace; without one the command runs as it is, and the
# tests of unknown host names skip themselves.
run_with_private_resolver() {
    local conf=$BUILD_ROOT/resolv.conf
    echo "nameserver 127.0.0.1" >"$conf"
    local unshare_flags=-m
    [ "$(id -u)" -ne 0 ] && unshare_flags=-rm
    if unshare $unshare_flags true 2>/dev/null; then
        unshare $unshare_flags --propagation private sh -c \
            'mount --bind "$0" /etc/resolv.conf && QUORBINET_PRIVATE_RESOLVER=1 exec "$@"' "$conf" "$@"
    else
        say "No private mount namespace here: tests of unknown host names are skipped."
        "$@"
    fi
}
