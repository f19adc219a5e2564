#!/usr/bin/env bash
# The deb-src entry that scripts/windows-deps.sh adds, derived from each form a machine may write its
# package sources in. Each folder of tests/fixtures/apt holds an apt/ folder as /etc/apt would be and
# the file expected in its sources.list.d, or none where nothing may be written.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/apt-sources.sh"
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for case in "$here"/../fixtures/apt/*/; do
    name=$(basename "$case")
    rm -rf "$work/apt" && cp -r "$case/apt" "$work/apt"
    before=$(cd "$work/apt" && find . -type f | sort)
    written=$(write_deb_src "$work/apt" bookworm 2>"$work/error")
    status=$?
    expected=$(cd "$case" && ls nupeka-deb-src.* 2>/dev/null)
    if [ -z "$expected" ]; then
        if [ $status -eq 0 ] || [ ! -s "$work/error" ]; then
            echo "FAIL $name: wrote $written (status $status) where no entry fits, or said nothing"
            failed=1
        elif [ "$(cd "$work/apt" && find . -type f | sort)" != "$before" ]; then
            echo "FAIL $name: a file was written where no entry fits"
            failed=1
        else
            echo "ok   $name: nothing written"
        fi
        continue
    fi
    if [ $status -ne 0 ] || [ "$written" != "$work/apt/sources.list.d/$expected" ]; then
        echo "FAIL $name: status $status, wrote '$written', expected sources.list.d/$expected"
        sed 's/^/  /' "$work/error"
        failed=1
    elif ! diff -u "$case/$expected" "$written"; then
        echo "FAIL $name: the entries differ (above)"
        failed=1
    else
        echo "ok   $name: $expected"
    fi
done

# A machine whose release has no code name gets a message, not a guess.
if write_deb_src "$here/../fixtures/apt/debootstrap/apt" "" 2>"$work/error" || [ ! -s "$work/error" ]; then
    echo "FAIL: no code name, and yet no message"
    failed=1
fi
exit $failed
