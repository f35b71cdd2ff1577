#!/usr/bin/env bash
# readme_walkthrough.sh SOURCE_DIR BUILD_DIR
# The first mailing of the README, from the shell, with the files of examples/: each command as
# the README shows it, and what it is said to give.
set -euo pipefail
source_dir=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
mkdir "$work/build"
ln -s "$build/brevolin-cli" "$work/build/brevolin-cli"
ln -s "$source_dir/examples" "$work/examples"
cd "$work"
export BREVOLIN_CONFIG_DIR=$work/config BREVOLIN_TEST_LOCK_DIR=$work/lock

build/brevolin-cli new summer.bvl
imported=$(build/brevolin-cli import-csv summer.bvl examples/people.csv)
[ "$(head -n 1 <<<"$imported")" = 'imported 3 records and 3 data fields; separator ";", e-mail field Email' ] ||
    fail "import-csv said: $imported"
build/brevolin-cli import-message summer.bvl examples/letter.txt
preview=$(build/brevolin-cli preview summer.bvl --record 0)
grep -qx 'Subject: Our summer meeting, Ann' <<<"$preview" || fail "preview: $preview"
grep -qx 'Recipient: ann@example.org' <<<"$preview" || fail "preview: $preview"
grep -qx 'Hallo Ann,' <<<"$preview" || fail "preview: $preview"
build/brevolin-cli send summer.bvl --dry-run-mbox summer.mbox --sender me@example.org 2>send.err ||
    { cat send.err >&2; fail "the dry run"; }
[ "$(grep -c '^From me@example.org ' summer.mbox)" = 3 ] || fail "the mbox lacks a message"
grep -qx 'Hello Bob,' summer.mbox || fail "Bob's message"
# A dry run changes nothing: the three records are still there to send.
[ "$(build/brevolin-cli preview summer.bvl | grep -c '^--- Record')" = 3 ] ||
    fail "the dry run changed the mailing"
echo "the README's first mailing works"
