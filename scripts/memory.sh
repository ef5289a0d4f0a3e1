#!/usr/bin/env bash
# Memory over long play: the map's six places in turn (the DIY workshop, the spa, the makeup
# table, the wardrobe, the flower room, the show), each played for 40 s of game time with a
# stroke and a photo kept in the album, again and again, on the virtual clock. Prints the
# resident memory at the end of each cycle and its peak during the cycle.
#   memory.sh [CYCLES]      default 13 (about an hour of game time); QE_MEMORY_BUILD picks the build
set -euo pipefail
cd "$(dirname "$0")/.."
build="${QE_MEMORY_BUILD:-build}"
cycles="${1:-13}"
cmake --build "$build" --target quiltera >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The places' positions on the street (window points at 768 x 1024, the street at rest).
python3 - "$cycles" >"$work/cycles.txt" <<'PY'
import sys
places = [390.5, 1470.5, 2550.5, 3630.5, 4710.5, 5950.5]
lines = ["wait 1"]
for cycle in range(int(sys.argv[1])):
    for k, x in enumerate(places):
        # the street scrolled so the place is in the middle when the map is built again
        lines.append(f"set GameOther.jiejingPosx {384 - x:.1f}")
        if cycle or k:
            lines += ["key back", "wait 2.5"]
        lines += [f"tapnode mogu/#{170 + k}", "wait 40", "path 300 300 500 700 300 600 1.5", "wait 1",
                  "tap 53 971", "wait 1.2", "tap 53 683", "wait 0.6", "tap 609 76", "wait 0.5"]
    lines.append(f"dump cycle{cycle}.json")
print("\n".join(lines))
PY
program=$(realpath "$build/app/quiltera")
# The program runs far faster than its clock; the resident memory is read every few milliseconds,
# and at each cycle's dump (a minute of game time follows the last, so it is seen too).
cd "$work"
HOME="$work" python3 - "$program" "$cycles" <<'PY'
import os, resource, subprocess, sys, time
program, cycles = sys.argv[1], int(sys.argv[2])
with open("cycles.txt", "a") as f:
    f.write("wait 60\n")
out = open("output.txt", "w")
child = subprocess.Popen([program, "--headless", "--room", "5", "--script", "cycles.txt"], stdout=out, stderr=out)
def rss():
    try:
        with open(f"/proc/{child.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0
seen, peak, ends = 0, 0, []
while child.poll() is None:
    now = rss()
    peak = max(peak, now)
    if seen < cycles and os.path.exists(f"cycle{seen}.json"):
        ends.append(now)
        print(f"cycle {seen + 1}: {now / 1024:.1f} MiB at its end, peak {peak / 1024:.1f} MiB during it")
        seen, peak = seen + 1, 0
    time.sleep(0.002)
if child.returncode != 0:
    print("memory: the program failed; its output ends:")
    print("".join(open("output.txt").readlines()[-20:]))
    sys.exit(1)
photos = len(os.listdir("Pictures/Quiltera")) if os.path.isdir("Pictures/Quiltera") else 0
top = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
grow = (ends[-1] - ends[0]) / 1024 if ends else 0
print(f"memory: {seen} cycles, {photos} photos kept, peak {top / 1024:.1f} MiB; "
      f"the last cycle ended {grow:+.1f} MiB from the first")
PY
