#!/bin/sh
# ORVANDEX_CLI=PROGRAM cli_help_for_manual.sh --help|--version: the help texts of orvandex-cli
# as one text, for help2man, which makes the manual page from what a program prints for --help
# and --version. The text is the program's own help with the usage of each command added to the
# synopsis, the list of commands left out and its "Exit status:" made a section of the page, then
# a section "Commands" with each command's description, arguments and options. The commands are
# the ones that the program's help lists.
set -eu
cli=${ORVANDEX_CLI:?ORVANDEX_CLI names the orvandex-cli program to describe}
case "${1:-}" in
  --version) exec "$cli" --version ;;
  --help) ;;
  *)
    echo "usage: ORVANDEX_CLI=PROGRAM $0 --help|--version" >&2
    exit 2
    ;;
esac

help=$("$cli" --help)
commands=$(printf '%s\n' "$help" | awk '
  /^Subcommands:$/ { listed = 1; next }
  listed && /^$/ { listed = 0 }
  listed && /^  [^ ]/ { print $1 }')
[ -n "$commands" ] || {
  echo "$0: $cli --help lists no commands" >&2
  exit 1
}

# The synopsis: the program's usage line, then one "or:" line per command.
more_usage=
for command in $commands; do
  usage=$("$cli" "$command" --help | sed -n 's/^Usage: //p')
  more_usage="$more_usage   or: $usage
"
done
printf '%s\n' "$help" | awk -v more_usage="$more_usage" '
  /^Subcommands:$/ { listed = 1; next }
  listed && /^$/ { listed = 0; next }
  listed { next }
  /^Exit status:$/ { print "*Exit status*"; next }
  { print }
  /^Usage: / { printf "%s", more_usage }'

# Each command as a sub-section: its usage without the program's name as the heading, then its
# description and its arguments and options, without the headings of their groups (help2man
# would take "Options:" for the start of the page's own OPTIONS section).
printf '\n*Commands*\n'
for command in $commands; do
  printf '\n'
  "$cli" "$command" --help | awk '
    /^Usage: / { sub(/^Usage: [^ ]+ /, ""); print $0 ":"; print "  " description; print ""; next }
    /^[^ ].*:$/ || /^$/ { next }
    /^ / { print; next }
    { description = description (description == "" ? "" : " ") $0 }'
done
