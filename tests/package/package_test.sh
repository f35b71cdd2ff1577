#!/usr/bin/env bash
# package_test.sh BUILD_DIR VERSION_LINE MAILER
# Builds the .deb from BUILD_DIR, checks what it holds, unpacks it into a scratch root and runs
# brevolin-cli from there: --version, then a mailing made and sent to smtp-sink on 127.0.0.1, which
# only works when the installed program finds its installed socket library.
set -euo pipefail
build=$1
version_line=$2
mailer=$3
work=$(mktemp -d)
sink_pid=""
cleanup() {
    [ -n "$sink_pid" ] && kill "$sink_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# The package, written into the scratch folder.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >cpack.log 2>&1) ||
    { cat "$work/cpack.log" >&2; fail "cpack -G DEB"; }
deb=$(ls "$work"/out/brevolin_*.deb)
echo "built $(basename "$deb")"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
arch_lib=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -o 'usr/lib/[^/]*/brevolin/libgensock.so' || true)
[ -n "$arch_lib" ] || fail "the socket library is not in usr/lib/<arch>/brevolin/"
for file in usr/bin/brevolin usr/bin/brevolin-cli \
    usr/share/applications/brevolin.desktop usr/share/mime/packages/brevolin.xml \
    usr/share/icons/hicolor/48x48/apps/brevolin.png \
    usr/share/icons/hicolor/48x48/mimetypes/application-x-brevolin.png \
    usr/share/metainfo/brevolin.metainfo.xml \
    usr/share/man/man1/brevolin.1.gz usr/share/man/man1/brevolin-cli.1.gz \
    usr/share/bash-completion/completions/brevolin-cli \
    usr/share/bash-completion/completions/brevolin \
    usr/share/doc/brevolin/copyright usr/share/doc/brevolin/changelog.gz; do
    grep -qx "\./$file" <<<"$contents" || fail "the package lacks /$file"
done
if grep -q '^\./usr/bin/libgensock' <<<"$contents"; then
    fail "the socket library is in /usr/bin"
fi
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libssl3; do
    grep -q "$package" <<<"$depends" || fail "Depends lacks $package: $depends"
done
# lintian is left to .ci/run, which checks the package it builds in the build folder.

# Installed into a scratch root, run from there with nothing of the build in reach.
root=$work/root
dpkg -x "$deb" "$root"
unset LD_LIBRARY_PATH BREVOLIN_GENSOCK_DIR
export BREVOLIN_CONFIG_DIR=$work/config BREVOLIN_TEST_LOCK_DIR=$work/lock
cli=$root/usr/bin/brevolin-cli
[ "$("$cli" --version)" = "$version_line" ] || fail "--version says '$("$cli" --version)'"
[ "$("$root/usr/bin/brevolin" --version)" = "${version_line/brevolin-cli/brevolin}" ] ||
    fail "brevolin --version says '$("$root/usr/bin/brevolin" --version)'"
readelf -d "$cli" | grep -q 'RUNPATH.*\$ORIGIN/\.\./lib/.*/brevolin' || fail "no run path"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/brevolin.desktop" ||
        fail "desktop-file-validate"
fi
zcat "$root/usr/share/man/man1/brevolin-cli.1.gz" | grep -q 'import-csv' ||
    fail "brevolin-cli(1) lacks the commands"

sink=/usr/sbin/smtp-sink
if [ ! -x "$sink" ]; then
    echo "smtp-sink is not installed: the send from the scratch root is left out"
    exit 0
fi
cd "$work"
printf 'Name,mail\r\nAnn,ann@x.test\r\nBob,bob@x.test\r\n' >people.csv
printf 'Subject: Hello <%%FIELD_Name%%>\r\nDear <%%FIELD_Name%%>,\r\nthe package works.\r\n' >letter.txt
"$cli" new list.bvl
"$cli" import-csv list.bvl people.csv >/dev/null
"$cli" import-message list.bvl letter.txt
"$cli" preview list.bvl --record 1 | grep -q 'Dear Bob,' || fail "preview"

# smtp-sink on a port that was free a moment ago; it writes what it receives to dump.
sink_user=()
[ "$(id -u)" -eq 0 ] && sink_user=(-u root)
for attempt in 1 2 3 4 5; do
    port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    "$sink" "${sink_user[@]}" -D "$work/dump" "127.0.0.1:$port" 10 &
    sink_pid=$!
    for _ in $(seq 50); do
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break 2
        kill -0 "$sink_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$sink_pid" 2>/dev/null || true
    sink_pid=""
done
[ -n "$sink_pid" ] || fail "smtp-sink did not start"

"$cli" send list.bvl --server "127.0.0.1:$port" --sender me@x.test --retries 1 --pause 0 \
    --log "" 2>"$work/send.err" || { cat "$work/send.err" >&2; fail "send from the scratch root"; }
grep -q 'Message Sent!' "$work/send.err" || { cat "$work/send.err" >&2; fail "no Message Sent!"; }
for _ in $(seq 50); do
    [ "$(grep -c '^X-Mailer: ' "$work/dump" 2>/dev/null)" = 2 ] && break
    sleep 0.1
done
grep -q "^X-Mailer: $mailer" "$work/dump" || fail "no X-Mailer: $mailer in what the server got"
echo "sent 2 messages from $root"
