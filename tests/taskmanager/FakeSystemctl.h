#pragma once

#include <QByteArray>

// A stand-in for systemctl, as a shell script. $STATE (baked in) holds:
//   argv.log        one line per run: the arguments joined by blanks
//   active/<unit>   an active unit; the file holds its main pid
//   load/<unit>     its LoadState when not "loaded" (not-found, bad-setting …)
//   exit-<verb>     an exit status that <verb> ends with, after writing err-<verb> on standard error
// enable, disable and unmask change the links in $UNITS (baked in) as systemctl --user does.
inline QByteArray fakeSystemctlScript(const QByteArray &state, const QByteArray &units)
{
    return "STATE='" + state + "'\nUNITS='" + units + "'\n" + R"SH(
mkdir -p "$STATE/active"
echo "$*" >> "$STATE/argv.log"
[ "$1" = --user ] && shift
verb=$1; shift
if [ "$verb" = show ]; then
  while [ $# -gt 0 ] && [ "$1" != -- ]; do shift; done; shift
  for u in "$@"; do
    printf 'Id=%s\nLoadState=%s\n' "$u" "$(cat "$STATE/load/$u" 2>/dev/null || echo loaded)"
    if [ -f "$STATE/active/$u" ]; then printf 'ActiveState=active\nMainPID=%s\n\n' "$(cat "$STATE/active/$u")"
    else printf 'ActiveState=inactive\nMainPID=0\n\n'; fi
  done
  exit 0
fi
[ "$1" = --now ] && shift
unit=$1
if [ -f "$STATE/exit-$verb" ]; then
  [ -f "$STATE/err-$verb" ] && cat "$STATE/err-$verb" >&2
  exit "$(cat "$STATE/exit-$verb")"
fi
case "$verb" in
  disable) rm -f "$UNITS"/*.wants/"$unit"; rm -f "$STATE/active/$unit" ;;
  enable) mkdir -p "$UNITS/default.target.wants"; ln -sf "../$unit" "$UNITS/default.target.wants/$unit"; echo 0 > "$STATE/active/$unit" ;;
  unmask) [ -L "$UNITS/$unit" ] && rm -f "$UNITS/$unit" ;;
esac
exit 0
)SH";
}
