#!/usr/bin/env bash
# The views an operator checks, on a copy of the demo station under a virtual X display of the
# given size: the production page after a run, Set Param, Set Param(new), the Bad Table page with
# a disk chosen, the SN Setting and Test Message dialogs, the window restored from maximised, and
# the views of operator input below.
# Each is kept as OUT_DIR/window-SIZE-NAME.png (window-SIZE-wm-NAME.png with a window manager;
# CI artefacts in the build folder) and checked not to be blank; the program must end cleanly and
# print no toolkit warning (GTK, GLib, pixman). Exit 77 (skipped) only when no X server can be
# started.
# With WM "openbox" the display has that window manager (when it is installed), as a desktop
# has; with "none" it is a bare X server, where the program maximises the window itself.
# With SLOTS the station is the demo's with SLOTS slots, each holding a drive like the demo's
# first, and only the production page after the run is kept, scrolled to its cells
# (window-SIZE-SLOTS-slots-production.png).
# Usage: station_gallery.sh PATH_TO_station_gallery DEMO_STATION_FOLDER LIBGETDEV LIBGETDEVSATA
#        OUT_DIR WIDTHxHEIGHT WM [SLOTS]
set -euo pipefail
prog=$1 demo=$2 getdev=$3 getdevsata=$4 outdir=$5 size=$6 wm=${7:-none} slots=${8:-}
check_name="station gallery at $size"
views="production Set-Param Set-Param-new Bad-Table SN-Setting Test-Message restored"
# Through the toolkit as an operator's mouse and keyboard: a port list opened by one click, the
# RDT page's block map asking for its report in a file chooser, the later-bad page's block map
# with both channels and its CE map, the production page scrolled by the wheel in a small window
# and the window maximised then (the page from its top). Enter on the production page presses no
# button.
views="$views RDT-Result-ports File-Dialog Block-Map CE-Map scrolled scrolled-grown"
source "$(dirname "${BASH_SOURCE[0]}")/../support/screenshot_check.sh"
require_screenshot_tools
# The run with a window manager keeps its screenshots apart.
tag=$size
[ "$wm" = none ] || tag=$size-wm
only=
if [ -n "$slots" ]; then
  views=production
  tag=$tag-$slots-slots
  only=production
fi
first="$outdir/window-$tag-production.png"
start_screenshot_check "$first"
for v in $views; do rm -f "$outdir/window-$tag-$v.png"; done
cp -r "$demo" "$work/station"
mkdir -p "$work/station/Configuration/System" "$work/shots"
cp "$getdev" "$getdevsata" "$work/station/Configuration/System/"
# Every page, Set Param included.
sed -i 's/^SetUIPage=.*/SetUIPage=7F\r/' "$work/station/Configuration/System/RUZeriSetting.ini"
# The desktop's opener: a stand-in that notes each path it is given.
mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<OPENER
#!/bin/sh
printf '%s\\n' "\$1" >>"$work/opened.txt"
OPENER
chmod +x "$work/bin/xdg-open"
if [ -n "$slots" ]; then
  sed -i "s/^SlotNumber=.*/SlotNumber=$slots\r/" "$work/station/Configuration/System/RUZeriSetting.ini"
  # The demo's station section and its first drive in every slot, each with its own serial number
  # (and without the first drive's volume letter, which belongs to one slot).
  awk -v n="$slots" '
    /^\[/ { section = $0 }
    section == "[Station]" { if ($0 ~ /^Slots=/) $0 = "Slots=" n; print; next }
    section == "[Slot1]" && !/^\[/ && !/^Volumes=/ && NF { body = body $0 "\n" }
    END {
      for (i = 1; i <= n; i++) {
        b = body
        sub(/Serial=[^\n]*/, sprintf("Serial=ZN7408D%05d", i), b)
        printf "\n[Slot%d]\n%s", i, b
      }
    }' "$demo/sim/sim-station.ini" >"$work/station/sim/sim-station.ini"
fi

cat >"$work/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -u
prog=$1 outdir=$2 tag=$3 work=$4 wm=$5 only=$6
if [ "$wm" = openbox ] && command -v openbox >/dev/null 2>&1; then
  openbox >"$work/wm.log" 2>&1 &
  wm_pid=$!
  sleep 1
fi
cd "$work/station"
# The virtual display has no session bus: the file chooser keeps its settings in memory. Its GL
# visual is not the root's: windows made with it are redirected and missing from a screenshot of
# the root (black), so the toolkit keeps to the root's visual.
GSETTINGS_BACKEND=memory GDK_GL=disable PATH="$work/bin:$PATH" "$prog" --sim sim/sim-station.ini --shots "$work/shots" ${only:+--only "$only"} >"$work/run.log" 2>&1 &
pid=$!
# Each view asks for its screenshot with NAME.want and goes on at NAME.done.
for _ in $(seq 1 1800); do
  for want in "$work"/shots/*.want; do
    [ -e "$want" ] || continue
    name=$(basename "$want" .want)
    xwd -root -silent >"$work/screen.xwd" && convert "xwd:$work/screen.xwd" "png:$outdir/window-$tag-$name.png"
    rm -f "$want"
    touch "$work/shots/$name.done"
  done
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
wait "$pid"
status=$?
[ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
cat "$work/run.log"
if [ "$status" -ne 0 ]; then echo "the program ended with $status"; exit 4; fi
exit 0
INNER
chmod +x "$work/inner.sh"

run_under_xvfb "${size}x24" "$first" "$work/inner.sh" "$prog" "$outdir" "$tag" "$work" "$wm" "$only"
if [ "$run_rc" -ne 0 ]; then echo "the run failed (exit $run_rc)"; exit 1; fi
check_toolkit_silent "$work/xvfb.log"
# In the whole tour, Test Message's Open File and Open Folder gave the opener slot 1's report and
# its folder as host paths. The openers run without being waited for: their lines may come after
# the program ended, in either order.
if [ -z "$only" ]; then
  for _ in $(seq 1 600); do
    [ "$(wc -l <"$work/opened.txt" 2>/dev/null || echo 0)" -ge 2 ] && break
    sleep 0.1
  done
  opened=$(cat "$work/opened.txt" 2>/dev/null || true)
  echo "opened: $(printf '%s' "$opened" | tr '\n' ' ')"
  [ "$(printf '%s\n' "$opened" | grep -c .)" -eq 2 ] ||
    { echo "the opener was not given two paths"; exit 1; }
  report= folder=
  while IFS= read -r line; do
    if [ -f "$line" ]; then report=$line; elif [ -d "$line" ]; then folder=$line; fi
  done <<<"$opened"
  case "$report" in
    "$work/station/"*_1_Report.txt) ;;
    *) echo "Open File gave no report of slot 1"; exit 1 ;;
  esac
  [ -n "$folder" ] && [ "$(cd "$folder" && pwd)" = "$(cd "$(dirname "$report")" && pwd)" ] ||
    { echo "Open Folder gave \"$folder\""; exit 1; }
fi
for v in $views; do
  [ -f "$outdir/window-$tag-$v.png" ] || { echo "no screenshot of $v"; exit 1; }
  check_not_blank "$outdir/window-$tag-$v.png"
done

# The "Custom Mode" caption blinks: where it is, the shot while it is enabled differs from the
# shot while it is disabled (both of this run).
check_caption_blinks() {
  local on="$outdir/window-$tag-Custom-Mode-on.png" off="$outdir/window-$tag-Custom-Mode-off.png"
  local f w h x y changed
  for f in "$on" "$off"; do
    [ "$f" -nt "$work/inner.sh" ] || { echo "no screenshot $f of this run"; exit 1; }
  done
  read -r w h x y <"$work/shots/Custom-Mode.rect"
  changed=$(compare -metric AE "$on[${w}x${h}+${x}+${y}]" "$off[${w}x${h}+${x}+${y}]" null: 2>&1 || true)
  echo "Custom Mode caption: ${changed%% *} pixels change between its two states"
  if ! [ "${changed%% *}" -gt 0 ] 2>/dev/null; then
    echo "the Custom Mode caption does not blink"
    exit 1
  fi
}
[ -n "$only" ] || check_caption_blinks
