#pragma once

#include <QByteArray>

// A stateful stand-in for launchctl, as a shell script. $STATE (baked in) holds:
//   argv.log          one line per run: the arguments joined by blanks
//   loaded/<label>    a loaded job; the file holds its pid ("0" when not running)
//   disabled/<label>  a label launchd marks disabled
//   exit-<verb>       an exit status that <verb> ends with, after writing err-<verb> (if any) on
//                     standard error; with apply-<verb> the state change happens first
//   slow-print        seconds the next print sleeps (removed when read)
//   pid               the pid a bootstrap gives (default 0)
// The label of bootout/disable/enable is the part after the last "/", of bootstrap the plist's
// file name without ".plist".
inline QByteArray fakeLaunchctlScript(const QByteArray &state)
{
    return "STATE='" + state + "'\n" + R"SH(
mkdir -p "$STATE/loaded" "$STATE/disabled"
echo "$*" >> "$STATE/argv.log"
verb=$1
case "$verb" in
  bootstrap) label=$(basename "$3" .plist) ;;
  *) label=${2##*/} ;;
esac
apply() {
  case "$verb" in
    disable) : > "$STATE/disabled/$label" ;;
    enable) rm -f "$STATE/disabled/$label" ;;
    bootout)
      [ -f "$STATE/loaded/$label" ] || { echo "Boot-out failed: 3: No such process" >&2; exit 3; }
      rm -f "$STATE/loaded/$label" ;;
    bootstrap)
      [ -f "$STATE/loaded/$label" ] && { echo "Bootstrap failed: 37: Operation already in progress" >&2; exit 37; }
      p=$(cat "$STATE/pid" 2>/dev/null); echo "${p:-0}" > "$STATE/loaded/$label" ;;
  esac
}
if [ "$verb" = print ]; then
  if [ -f "$STATE/slow-print" ]; then s=$(cat "$STATE/slow-print"); rm -f "$STATE/slow-print"; sleep "$s"; fi
  echo "$2 = {"
  [ "$2" = system ] && { echo "}"; exit 0; }
  printf '\tservices = {\n'
  for f in "$STATE"/loaded/*; do [ -e "$f" ] && printf '\t\t%s\t-\t%s\n' "$(cat "$f")" "${f##*/}"; done
  printf '\t}\n'
  printf '\tdisabled services = {\n'
  for f in "$STATE"/disabled/*; do [ -e "$f" ] && printf '\t\t"%s" => disabled\n' "${f##*/}"; done
  printf '\t}\n}\n'
  exit 0
fi
if [ -f "$STATE/exit-$verb" ]; then
  [ -f "$STATE/apply-$verb" ] && apply
  [ -f "$STATE/err-$verb" ] && cat "$STATE/err-$verb" >&2
  exit "$(cat "$STATE/exit-$verb")"
fi
apply
exit 0
)SH";
}
