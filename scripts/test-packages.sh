#!/usr/bin/env bash
# scripts/test-packages.sh [LINUX_BUILD [WINDOWS_BUILD]]: checks the packages that cpack made in
# the two builds (build/default and build/windows unless named) as their users get them: one
# version everywhere; the .deb with lintian, its manual pages against the programs' --help; the
# shipped Windows programs stripped, small and needing only the system's DLLs; the installer
# under Wine in a throwaway prefix, installing over an older copy, then uninstalling; the
# installer and the uninstaller while the installed Orvandex runs (with an X server of its own),
# an older installer over a newer copy, the Russian pages; and the checksums beside the
# packages; at last, with scripts/test-reproducible.sh, that two builds give the same packages.
# Stops exactly what it started. With ORVANDEX_SCREENSHOTS=FOLDER it also saves the Russian pages
# there as PNG (with ImageMagick's import).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/x_server.sh
linux_build=$(realpath "${1:-build/default}")
windows_build=$(realpath "${2:-build/windows}")
export LC_ALL=C.UTF-8

scratch=$(mktemp -d)
xvfb_pid=
export WINEPREFIX=$scratch/wine-prefix
cleanup() {
  if [ -d "$WINEPREFIX" ]; then /usr/lib/wine/wineserver64 -k 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "test-packages: $*" >&2
  exit 1
}
# same WHAT ACTUAL EXPECTED
same() {
  [ "$2" = "$3" ] || fail "$1 is \"$2\", not \"$3\""
}

project_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}
version=$(project_version "$linux_build")
[ -n "$version" ] || fail "$linux_build/CMakeCache.txt names no project version"

echo "== one version: $version"
same "the Windows build's version" "$(project_version "$windows_build")" "$version"
same "the changelog's top entry" "$(dpkg-parsechangelog -l packaging/changelog -S Version)" \
  "$version"

echo "== the .deb"
deb=$linux_build/orvandex_${version}_amd64.deb
[ -f "$deb" ] || fail "no $deb"
same "the .deb's version" "$(dpkg-deb -f "$deb" Version)" "$version"
# Root may run lintian here: the package is only read.
lintian --allow-root --fail-on error,warning "$deb"
dpkg-deb -x "$deb" "$scratch/deb"
same "orvandex-cli --version" "$("$scratch/deb/usr/bin/orvandex-cli" --version)" \
  "orvandex-cli $version"
for page in orvandex orvandex-cli; do
  header=$(zcat "$scratch/deb/usr/share/man/man1/$page.1.gz" | grep '^\.TH ')
  [[ $header == *"\"$page $version\""* ]] || fail "$page(1) is not of version $version: $header"
done

echo "== the manual page orvandex-cli(1) against orvandex-cli --help"
cli=$scratch/deb/usr/bin/orvandex-cli
# The page as text on one endless line, so that nothing is broken or hyphenated, and with every
# run of blanks made one.
page_text=$(zcat "$scratch/deb/usr/share/man/man1/orvandex-cli.1.gz" |
  groff -man -Tascii -P-cbou -rLL=5000n -rHY=0)
flat_page=$(printf '%s\n' "$page_text" | tr -s ' \n' '  ')
in_page() {
  [[ $flat_page == *"$1"* ]] || fail "orvandex-cli(1) lacks \"$1\""
}
# Every text of every help, the program's and each command's, is in the page: each column of
# its lines (the columns are two blanks or more apart), usage lines without the word "Usage:",
# without the group headings ("Options:").
commands="make-indexes make-search-file check"
# The program's own help first, then each command's.
for command in "" $commands; do
  while IFS= read -r line; do
    [[ $line =~ ^[A-Z][A-Za-z\ ]*:$ ]] && continue
    line=${line#Usage: }
    while IFS= read -r column; do
      if [ -n "$column" ]; then in_page "$column"; fi
    done < <(printf '%s\n' "$line" | sed -E 's/^ +//; s/  +/\n/g' | tr -s ' ')
  done < <("$cli" ${command:+"$command"} --help)
done
# What the page covers: the three commands, their options, the exit statuses, the environment,
# the files the program writes and the lock.
for command in $commands; do in_page "orvandex-cli $command [OPTIONS] [ROOT]"; done
for option in --help --version --format --strict; do in_page "$option"; done
exit_statuses=$(printf '%s\n' "$page_text" | awk '
  /^[A-Z]/ { section = $0 }
  section == "EXIT STATUS" || /[Ee]xit status/ { paragraph = 1 }
  paragraph { print }
  /^ *$/ && section != "EXIT STATUS" { paragraph = 0 }')
exit_statuses=" $(printf '%s\n' "$exit_statuses" | tr -s ' \n' '  ') "
for status in 0 1 2 3 129 130 143; do
  [[ $exit_statuses =~ [^0-9]${status}[^0-9] ]] || fail "orvandex-cli(1) gives no exit status $status"
done
for variable in SOURCE_DATE_EPOCH LC_ALL LC_COLLATE LANG; do in_page "$variable"; done
for file in ROOT/index.html ROOT/indexes/ ROOT/search.txt ROOT/.orvandex.lock \
  ROOT/.orvandex.placing ROOT/.orvandex.state ROOT/.orvandex-; do
  in_page "$file"
done

echo "== checksums"
zip=orvandex-$version-win64.zip
setup=orvandex-$version-win64-setup.exe
for build_package in "$linux_build:orvandex_${version}_amd64.deb" "$windows_build:$zip" \
  "$windows_build:$setup"; do
  build=${build_package%%:*}
  package=${build_package#*:}
  grep -q "^[0-9a-f]\{64\}  $package\$" "$build/SHA256SUMS" ||
    fail "$build/SHA256SUMS does not list $package"
done
(cd "$linux_build" && sha256sum --quiet -c SHA256SUMS)
(cd "$windows_build" && sha256sum --quiet -c SHA256SUMS)

echo "== the shipped Windows programs"
objdump=x86_64-w64-mingw32-objdump
# "A few MB" each: the programs without their debug information are about 2 MB; with it, ten
# times that.
most_bytes=$((5 * 1024 * 1024))
mkdir "$scratch/zip"
(cd "$scratch/zip" && cmake -E tar xf "$windows_build/$zip")
shipped=$scratch/zip/orvandex-$version-win64
for program in orvandex.exe orvandex-cli.exe; do
  [ -f "$shipped/$program" ] || fail "$zip holds no $program"
  size=$(stat -c %s "$shipped/$program")
  echo "$program: $size bytes"
  [ "$size" -le "$most_bytes" ] || fail "$program has $size bytes, more than $most_bytes"
  if "$objdump" -h "$shipped/$program" | grep ' \.debug_' >/dev/null; then
    fail "$program carries debug information"
  fi
done
cmake -DOBJDUMP="$objdump" "-DPROGRAMS=$shipped/orvandex.exe;$shipped/orvandex-cli.exe" \
  -P cmake/check_imports.cmake
# version_resource PROGRAM NAME: a text of the program's version resource.
version_resource() {
  wrestool -x --raw --type=16 "$1" | strings -el | sed -n "/^$2\$/{n;p}"
}
for key in FileVersion ProductVersion; do
  for program in orvandex.exe orvandex-cli.exe; do
    same "$program's $key" "$(version_resource "$shipped/$program" "$key")" "$version"
  done
  same "$setup's $key" "$(version_resource "$windows_build/$setup" "$key")" "$version"
done

echo "== the installer under Wine: install over an older copy, then uninstall"
"$objdump" -f "$windows_build/$setup" | grep 'file format pei-x86-64' >/dev/null ||
  fail "$setup is no 64-bit program"
strings -a "$windows_build/$setup" | grep 'requestedExecutionLevel level="asInvoker"' >/dev/null ||
  fail "$setup asks for administrator rights"
# The same installer for an older version, to update from and to go back to.
(cd "$windows_build" && cpack -G NSIS -B "$scratch/older" -D CPACK_PACKAGE_VERSION=0.0.1 >/dev/null)

# Wine links the user's folders of a new prefix into HOME: a home of its own keeps them here. The
# server ends a second after its last program, so that waiting for it waits for the uninstaller,
# which runs on in a copy of itself after the program that was started has ended.
export HOME=$scratch/home WINE_SERVER_LINGER=1
mkdir -p "$HOME"
unset DISPLAY
wine=cmake/wine-run.sh
windows_folder() {
  "$wine" cmd /c echo "%$1%" | tr -d '\r'
}
unix_path() {
  printf '%s\n' "$1" | sed "s|^C:|$WINEPREFIX/drive_c|; s|\\\\|/|g"
}
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvandex'
# entry NAME: a value of the installed copy's entry under "Installed apps".
entry() {
  "$wine" reg query "$uninstall_key" /v "$1" | tr -d '\r' |
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
folder_win=$(windows_folder LOCALAPPDATA)\\Programs\\Orvandex
folder=$(unix_path "$folder_win")
shortcut=$(unix_path "$(windows_folder APPDATA)")/Microsoft/Windows/Start\ Menu/Programs/Orvandex.lnk
site=$(unix_path "$(windows_folder USERPROFILE)")/Dorvetta
mkdir -p "$site/files" "$site/indexes"
cp examples/site/files/* "$site/files/"

"$wine" "$scratch/older/orvandex-0.0.1-win64-setup.exe" /S
same "the older copy's version" "$(entry DisplayVersion)" 0.0.1
same "the older copy's folder" "$(entry InstallLocation)" "$folder_win"

"$wine" "$windows_build/$setup" /S
same "the updated copy's version" "$(entry DisplayVersion)" "$version"
same "the updated copy's folder" "$(entry InstallLocation)" "$folder_win"
same "the installed files" "$(find "$folder" -mindepth 1 -printf '%f\n' | sort | tr '\n' ' ')" \
  "LICENSE README.md Uninstall.exe orvandex-cli.exe orvandex.exe "
# The installer and the zip ship the same files.
for file in orvandex.exe orvandex-cli.exe README.md LICENSE; do
  cmp "$shipped/$file" "$folder/$file"
done
same "the installed orvandex-cli.exe --version" \
  "$("$wine" "$folder/orvandex-cli.exe" --version | tr -d '\r')" "orvandex-cli $version"
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
strings -a "$shortcut" | grep -xF "$folder_win\\orvandex.exe" >/dev/null ||
  fail "the shortcut does not start $folder_win\\orvandex.exe"
strings -a -el "$shortcut" | grep -F "$folder_win\\orvandex.exe" >/dev/null ||
  fail "the shortcut does not show the icon of orvandex.exe"
same "the entry's name" "$(entry DisplayName)" Orvandex
same "the entry's publisher" "$(entry Publisher)" Orvandex
same "the entry's icon" "$(entry DisplayIcon)" "$folder_win\\orvandex.exe,0"
same "the entry's uninstaller" "$(entry UninstallString)" "\"$folder_win\\Uninstall.exe\""
same "the entry's silent uninstaller" "$(entry QuietUninstallString)" \
  "\"$folder_win\\Uninstall.exe\" /S"
size_kb=$(($(entry EstimatedSize)))
files_kb=$((($(stat -c %s "$folder"/* | paste -sd+)) / 1024))
if [ "$size_kb" -lt $((files_kb - 1)) ] || [ "$size_kb" -gt $((files_kb + 1)) ]; then
  fail "the entry gives a size of $size_kb KB for $files_kb KB of files"
fi
if "$wine" reg query "${uninstall_key/HKCU/HKLM}" >/dev/null 2>&1; then
  fail "the installer wrote an entry for all users"
fi

# As the entry's silent uninstaller says.
"$wine" "$folder_win\\Uninstall.exe" /S
/usr/lib/wine/wineserver64 -w
[ ! -e "$folder" ] || fail "the uninstaller left $(ls -A "$folder")"
[ ! -e "$shortcut" ] || fail "the uninstaller left the shortcut"
if "$wine" reg query "$uninstall_key" >/dev/null 2>&1; then
  fail "the uninstaller left the entry under Installed apps"
fi
diff -r examples/site/files "$site/files"
[ -d "$site/indexes" ] || fail "the uninstaller removed the user's site"

echo "== the installer and the uninstaller while Orvandex runs"
# An X server of its own for the window and the questions.
start_x_server
# Russian as the language of the system's user interface, which Wine takes from the locale: one
# made here, so that the system's own locales stay as they are. The programs that answer and
# first_page start run in it when $language is ru.
mkdir "$scratch/locales"
localedef -i ru_RU -f UTF-8 "$scratch/locales/ru_RU.UTF-8"
in_language() {
  if [ "${language:-}" = ru ]; then
    LOCPATH=$scratch/locales LC_ALL=ru_RU.UTF-8 "$@"
  else
    "$@"
  fi
}
older_setup=$scratch/older/orvandex-0.0.1-win64-setup.exe
uninstaller_win=$folder_win\\Uninstall.exe

# window_of TITLE: the window named TITLE (the installer's own has a blank after it), once it is
# shown, waited for up to 30 seconds.
window_of() {
  local id
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "^$1 ?\$" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return
    fi
    sleep 0.1
  done
  fail "no window \"$1\" came up"
}
# ended PID WHAT: waits up to 60 seconds for PID to end and sets $status to its exit status.
ended() {
  for _ in $(seq 600); do
    if ! kill -0 "$1" 2>/dev/null; then
      status=0
      wait "$1" || status=$?
      return
    fi
    sleep 0.1
  done
  fail "$2 did not end"
}
# run PROGRAM ARGUMENTS...: runs a program under Wine and sets $status to its exit status.
run() {
  status=0
  "$wine" "$@" || status=$?
}
# answer TITLE KEY PROGRAM ARGUMENTS...: runs PROGRAM, waits for its window TITLE (a question),
# answers with KEY and sets $status to PROGRAM's exit status. A question that was not there
# (a page of the installer instead) leaves PROGRAM running, and the test fails. With $shot set,
# the question is the screenshot of that name.
answer() {
  local title=$1 key=$2 id pid
  shift 2
  in_language "$wine" "$@" &
  pid=$!
  id=$(window_of "$title")
  save_screenshot "$id" "${shot:-}"
  focus "$id"
  xdotool key "$key"
  ended "$pid" "$*, answered with $key,"
}
# focus WINDOW: gives WINDOW the keyboard focus. A window that the X server does not show yet
# refuses it (BadMatch), so it is asked again, for up to 10 seconds.
focus() {
  for _ in $(seq 100); do
    if timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null; then
      return
    fi
    sleep 0.1
  done
  fail "the window $1 did not take the keyboard focus"
}
# save_screenshot WINDOW [NAME]: with ORVANDEX_SCREENSHOTS, the window as FOLDER/NAME.png, once
# it has had a moment to draw itself.
save_screenshot() {
  if [ -n "${ORVANDEX_SCREENSHOTS:-}" ] && [ -n "${2:-}" ]; then
    sleep 1
    import -window "$1" "$ORVANDEX_SCREENSHOTS/$2.png"
  fi
}
# installed_copy: what there is of the installed copy: its files, its shortcut and its entry.
installed_copy() {
  if [ -d "$folder" ]; then
    (cd "$folder" && find . -printf '%P %s %T@\n' | sort && md5sum -- *)
  fi
  if [ -f "$shortcut" ]; then md5sum <"$shortcut"; fi
  "$wine" reg query "$uninstall_key" /s 2>/dev/null | tr -d '\r' || true
}
# left_alone WHAT BEFORE: WHAT ended with status 2 and the installed copy is still BEFORE.
left_alone() {
  same "the exit status of $1" "$status" 2
  same "the installed copy after $1" "$(installed_copy)" "$2"
}

run "$older_setup" /S
same "the older copy's version" "$(entry DisplayVersion)" 0.0.1
"$wine" "$folder/orvandex.exe" &
orvandex_pid=$!
window_of Orvandex >/dev/null
before=$(installed_copy)
run "$windows_build/$setup" /S
left_alone "a silent update" "$before"
# Run in place (_?=), the uninstaller is waited for and gives its own exit status.
run "$uninstaller_win" /S "_?=$folder_win"
left_alone "a silent removal" "$before"
# Escape is the message box's Cancel.
answer "Orvandex Setup" Escape "$windows_build/$setup"
left_alone "an update cancelled at the question" "$before"
answer "Orvandex Uninstall" Escape "$uninstaller_win" "_?=$folder_win"
left_alone "a removal cancelled at the question" "$before"
language=ru shot=installer-ru-running answer "Установка Orvandex" Escape "$windows_build/$setup"
left_alone "an update in Russian cancelled at the question" "$before"

# Closed, as the user closes it: the update completes.
"$wine" taskkill /im orvandex.exe >/dev/null
ended "$orvandex_pid" orvandex.exe
run "$windows_build/$setup" /S
same "the exit status of the update once Orvandex is closed" "$status" 0
same "the updated copy's version" "$(entry DisplayVersion)" "$version"
for file in orvandex.exe orvandex-cli.exe README.md LICENSE; do
  cmp "$shipped/$file" "$folder/$file"
done

echo "== an older installer over a newer copy"
before=$(installed_copy)
run "$older_setup" /S
left_alone "a silent downgrade" "$before"
# The question's default answer is No.
answer "Orvandex Setup" Return "$older_setup"
left_alone "a downgrade refused at the question" "$before"
language=ru shot=installer-ru-downgrade answer "Установка Orvandex" Return "$older_setup"
left_alone "a downgrade in Russian refused at the question" "$before"
run "$older_setup" /S /DOWNGRADE
same "the exit status of a silent downgrade with /DOWNGRADE" "$status" 0
same "the downgraded copy's version" "$(entry DisplayVersion)" 0.0.1
[ -f "$shortcut" ] || fail "no Start-menu shortcut after the downgrade"

echo "== the installer and the uninstaller in Russian"
run "$windows_build/$setup" /S
same "the exit status of an update" "$status" 0
# first_page PROGRAM TITLE NAME ARGUMENTS...: PROGRAM's first page comes up under TITLE; then
# PROGRAM is ended without going on.
first_page() {
  local program=$1 title=$2 name=$3 id pid
  shift 3
  in_language "$wine" "$program" "$@" &
  pid=$!
  id=$(window_of "$title")
  save_screenshot "$id" "$name"
  "$wine" taskkill /f /im "${program##*[/\\]}" >/dev/null
  ended "$pid" "$program"
}
language=ru first_page "$windows_build/$setup" "Установка Orvandex" installer-ru
language=ru first_page "$uninstaller_win" "Удаление Orvandex" uninstaller-ru "_?=$folder_win"
first_page "$windows_build/$setup" "Orvandex Setup" ""
first_page "$uninstaller_win" "Orvandex Uninstall" "" "_?=$folder_win"
same "the installed copy after the Russian pages" "$(entry DisplayVersion)" "$version"

# Now that nothing runs, the uninstaller completes.
run "$uninstaller_win" /S
/usr/lib/wine/wineserver64 -w
[ ! -e "$folder" ] || fail "the uninstaller left $(ls -A "$folder")"
[ ! -e "$shortcut" ] || fail "the uninstaller left the shortcut"

echo "== the packages and their sizes in bytes"
(cd "$linux_build" && stat -c '%n %s' "orvandex_${version}_amd64.deb")
(cd "$windows_build" && stat -c '%n %s' "$zip" "$setup")

scripts/test-reproducible.sh "$linux_build" "$windows_build"
