#!/usr/bin/env bash
# installed.sh BUILD_DIR EXPECTED_LIST
# Installs the build into a temporary prefix and checks that every file lands where
# the package says, that the desktop entry is valid, and that the installed program,
# started by a user who cannot write in its folder, makes its workplace in that user's
# data folder and leaves the program folder untouched. Run as root it also starts the
# program as root, which may write in its folder and still must not.
set -euo pipefail
build=$1
expected=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
prefix="$work/prefix"

fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
diff -u "$expected" <(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) ||
    fail "installed files differ from $expected"
desktop-file-validate "$prefix/share/applications/orvex.desktop" ||
    fail "the desktop entry is not valid"
chmod -R a+rX,a-w "$prefix"
programFolder() { ls -A "$prefix/bin" "$prefix/libexec/orvex" | tr '\n' ' '; }
before=$(programFolder)

# run_as USER HOME ARGUMENT...: the installed program's check (or PDF, in the desktop
# program it starts) of a document that does not exist, with a fresh per-user data
# folder; prints the data folder of the workplace.
run_as() {
    local user=$1 home=$2 runner=()
    shift 2
    mkdir -p "$home"
    if [[ $user != "$(id -un)" ]]; then
        chown "$user" "$home"
        runner=(setpriv --reuid="$user" --regid="$(id -gn "$user")" --clear-groups)
    fi
    local out status=0
    out=$("${runner[@]}" env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/data" \
        QT_QPA_PLATFORM=offscreen "$prefix/bin/orvex" "$@" 2>&1) || status=$?
    [[ $status -eq 2 ]] || fail "$user $*: exit code $status, expected 2 (no such document): $out"
    local folder="$home/data/Orvex"
    [[ $out == *"«$folder/Orvex.dat»"* ]] || fail "$user: the data file is not in $folder: $out"
    for file in orvex.wpl Orvex.dat Import; do
        [[ -e "$folder/$file" ]] || fail "$user: $folder/$file was not made"
    done
    [[ $(stat -c %U "$folder/Orvex.dat") == "$user" ]] || fail "$user: Orvex.dat is not the user's"
    [[ $(programFolder) == "$before" ]] || fail "$user: the program folder changed: $(programFolder)"
}

if [[ $(id -u) -eq 0 ]]; then
    run_as nobody "$work/home-nobody" --check 1
    run_as nobody "$work/home-nobody-pdf" --pdf 1 "$work/home-nobody-pdf/1.pdf"
    # root may write there anyway; the program must not
    chmod u+w "$prefix/bin" "$prefix/libexec/orvex"
    run_as root "$work/home-root" --check 1
    run_as root "$work/home-root-pdf" --pdf 1 "$work/home-root-pdf/1.pdf"
else
    run_as "$(id -un)" "$work/home" --check 1
    run_as "$(id -un)" "$work/home-pdf" --pdf 1 "$work/home-pdf/1.pdf"
fi
echo "installed files and per-user workplace: OK"
