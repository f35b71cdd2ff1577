#!/usr/bin/env bash
# Installs what building, running and testing Brevolin needs on a Debian machine: the compiler,
# CMake with Ninja, Qt 6 and libidn2 to build; GoogleTest, Python's aiosmtpd and Postfix (for its
# smtp-sink tool, and for a private submission service that one test runs from a temporary folder,
# with Cyrus SASL's sasldb for its login; the system's mail server is left unconfigured) for the
# tests; the benchmark library for bench/; clang for scripts/fuzz.sh; help2man for the manual page;
# dpkg-dev, lintian and desktop-file-utils to build and check the Debian package; bash-completion
# to test the completion.
# Idempotent: when every package is already there it returns at once.
set -euo pipefail

packages=(
    g++ cmake make ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    python3 python3-aiosmtpd
    postfix sasl2-bin libsasl2-modules libsasl2-modules-db
    fonts-dejavu-core
    clang-format
    clang libclang-rt-14-dev
    libssl-dev openssl qtkeychain-qt6-dev libidn2-dev
    libgmime-3.0-dev libmd4c-dev libmd4c-html0-dev
    libquazip1-qt6-dev
    help2man dpkg-dev file lintian desktop-file-utils bash-completion
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# postfix asks no questions and is left unconfigured: the tests use its smtp-sink tool and run
# instances of their own, each from its own folder.
echo "postfix postfix/main_mailer_type select No configuration" | $SUDO debconf-set-selections
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
