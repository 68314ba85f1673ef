#!/usr/bin/env bash
# The demo command's packages are exactly what building and running the station needs:
# - on a machine that has none of them, tools/install-deps.sh --demo installs its list (and
#   --test that list and the tests' one) in one apt-get call without recommended packages, and
#   the demo and test commands ask for their own set;
# - the demo configuration configures without GoogleTest and Google Benchmark;
# - every file that configuration takes from the system (compilers, CMake, Ninja, wx-config and
#   the toolkit's headers, OpenSSL, libudev), every library the program loads and GTK's SVG
#   loader (only recommended by GTK, needed to draw the theme's check marks) come from the
#   list's packages or what they depend on; each listed package is needed for one of them; and
#   nothing only the tests need (QEMU, busybox, Xvfb, ...) comes along.
# Exit 77 (skipped) on a system without dpkg.
# Arguments: source folder, the station program (of any configuration).
set -euo pipefail
src=$1 program=$2
command -v dpkg-query >/dev/null || { echo "skipped: no dpkg here"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# --- What the commands install on a machine without any of the packages.
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
exit 1
EOF
cat >"$work/bin/apt-get" <<EOF
#!/bin/sh
echo "\$*" >>"$work/apt.log"
EOF
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*
installs() {
  rm -f "$work/apt.log"
  PATH="$work/bin:$PATH" "$src/tools/install-deps.sh" "$@" >/dev/null
  [ "$(sed -n 1p "$work/apt.log")" = "update -qq" ] || fail "install-deps.sh $*: no apt-get update first"
  [ "$(wc -l <"$work/apt.log")" -eq 2 ] || fail "install-deps.sh $*: not one install call: $(cat "$work/apt.log")"
  local line
  line=$(sed -n 2p "$work/apt.log")
  case $line in
    "install -y -qq --no-install-recommends "*) ;;
    *) fail "install-deps.sh $*: $line" ;;
  esac
  printf '%s\n' ${line#install -y -qq --no-install-recommends } | sort
}
demo=$(installs --demo)
everything=$(installs --test)
[ "$(installs)" = "$everything" ] || fail "install-deps.sh without an argument does not install the test set"
[ "$(PATH="$work/bin:$PATH" "$src/tools/install-deps.sh" --print --demo | sort)" = "$demo" ] ||
  fail "--print --demo lists other packages than --demo installs"
[ -z "$(comm -23 <(echo "$demo") <(echo "$everything"))" ] || fail "the test set lacks demo packages"
grep -q '^tools/install-deps.sh --demo$' "$src/tools/run-demo.sh" || fail "run-demo.sh does not install the demo set"
grep -q '^tools/install-deps.sh --test ' "$src/tools/run-tests.sh" || fail "run-tests.sh does not install the test set"
echo "demo packages: $(echo $demo)"

# --- The demo configuration, with GoogleTest and Google Benchmark out of reach.
cmake --preset demo -S "$src" -B "$work/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "the demo configuration needs more than the demo set"; }
cache() { sed -n "s/^$1:[A-Z]*=//p" "$work/build/CMakeCache.txt"; }

# Files the build and the program take from the system.
needed=()
for key in CMAKE_CXX_COMPILER CMAKE_C_COMPILER CMAKE_MAKE_PROGRAM CMAKE_COMMAND \
  wxWidgets_CONFIG_EXECUTABLE OPENSSL_CRYPTO_LIBRARY UDEV_LIBRARY; do
  value=$(cache "$key")
  [ -n "$value" ] && [ -e "$value" ] || fail "the demo configuration found no $key"
  needed+=("$value")
done
needed+=("$(cache OPENSSL_INCLUDE_DIR)/openssl/ssl.h" "$(cache UDEV_INCLUDE_DIR)/libudev.h")
for flag in $("$(cache wxWidgets_CONFIG_EXECUTABLE)" --cxxflags); do
  case $flag in -I*) needed+=("${flag#-I}") ;; esac
done
libs=$(ldd "$program" | awk '/=> \//{print $3}')
[ -n "$libs" ] || fail "ldd lists no library of $program"
needed+=($libs)
pixbuf=$(echo "$libs" | grep '/libgdk_pixbuf-2.0.so' | head -1)
[ -n "$pixbuf" ] || fail "the program does not load GdkPixbuf"
needed+=("$(dirname "$pixbuf")/gdk-pixbuf-2.0/2.10.0/loaders/libpixbufloader-svg.so")

# The package of a file; /lib and /usr/lib are one folder here, but dpkg knows one of them.
owner() {
  local path real candidates=()
  path=$1
  real=$(readlink -f "$path")
  candidates=("$path" "$real")
  for p in "$path" "$real"; do
    case $p in
      /usr/lib/*) candidates+=("${p#/usr}") ;;
      /lib/*) candidates+=("/usr$p") ;;
    esac
  done
  for p in "${candidates[@]}"; do
    if out=$(dpkg -S "$p" 2>/dev/null); then
      echo "$out" | head -1 | sed 's/:.*//; s/,.*//'
      return 0
    fi
  done
  return 1
}
owners=$(for f in "${needed[@]}"; do owner "$f" || fail "$f belongs to no package"; done | sort -u)

# --- The installed packages a list brings with its dependencies (never its recommendations).
dpkg-query -W -f='${Package}\t${Status}\t${Provides}\t${Depends}, ${Pre-Depends}\n' >"$work/dpkg.tsv"
closure() {
  awk -F'\t' -v seeds="$*" '
    function bare(name) { sub(/\(.*/, "", name); sub(/:.*/, "", name); gsub(/ /, "", name); return name }
    $2 ~ /install ok installed/ {
      installed[$1] = 1; deps[$1] = $4
      n = split($3, pr, ","); for (i = 1; i <= n; i++) if (bare(pr[i]) != "") provider[bare(pr[i])] = $1
    }
    END {
      n = split(seeds, queue, " "); head = 1
      while (head <= n) {
        p = queue[head++]
        if (p in seen || !(p in installed)) continue
        seen[p] = 1; print p
        m = split(deps[p], groups, ",")
        for (g = 1; g <= m; g++) {
          k = split(groups[g], alts, "|")
          for (a = 1; a <= k; a++) {
            name = bare(alts[a]); if (name == "") continue
            if (name in installed) { queue[++n] = name; break }
            if (name in provider) { queue[++n] = provider[name]; break }
          }
        }
      }
    }' "$work/dpkg.tsv" | sort -u
}
brought=$(closure $demo)
for p in $demo; do
  echo "$brought" | grep -qx "$p" || fail "$p is not installed here (run tools/install-deps.sh --test)"
done
missing=$(comm -23 <(echo "$owners") <(echo "$brought"))
[ -z "$missing" ] || fail "the demo set does not bring: $(echo $missing)"
for p in $demo; do
  others=$(closure $(echo "$demo" | grep -vx "$p"))
  lost=$(comm -23 <(echo "$owners") <(echo "$others"))
  [ -n "$lost" ] || fail "$p is not needed: the other demo packages bring every file"
done
test_only=$(comm -23 <(echo "$everything") <(echo "$demo"))
along=$(comm -12 <(echo "$test_only") <(echo "$brought"))
# Packages every Debian system has anyway may come along.
for p in $along; do
  case $(dpkg-query -W -f='${Priority}' "$p") in
    required | important) ;;
    *) fail "the demo set brings $p, which only the tests need" ;;
  esac
done
echo "the demo set brings the $(echo "$owners" | wc -l) packages of the build's and the run's files, and only them"
