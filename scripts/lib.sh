# Sourced by every script in scripts/: where the project and its build folders are, how many
# jobs to build with, and the steps the scripts share (set-up, building, the Wine prefix).
#
#   DARVEX_BUILD   the build folder (default build/); a relative one is taken from the
#                  project root. Every build, log, prefix and sample lives inside it.
#   WINEPREFIX     the Wine prefix for darvex.exe and the Windows tests
#                  (default $DARVEX_BUILD/wineprefix)

DARVEX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${DARVEX_BUILD:-build}"
case "$build" in /*) ;; *) build="$DARVEX_ROOT/$build" ;; esac
export DARVEX_BUILD="$build"
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}"
jobs=$(nproc 2>/dev/null || echo 2)
script_name="$(basename "$0" .sh)"

say() { echo "$script_name: $*" >&2; }

# Installs what is missing (quiet when nothing is).
setup() { bash "$DARVEX_ROOT/scripts/setup.sh"; }

# build_in NAME [TARGET...] [-- CMAKE-OPTION...]: configures the whole project in
# $build/NAME and builds the targets (all when none are named). What CMake and the compiler
# print goes to $build/logs/NAME-build.log, which is shown, from its first error, when the
# build fails.
build_in() {
  local name=$1; shift
  local targets=() options=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do targets+=(--target "$1"); shift; done
  [ "${1:-}" = "--" ] && shift
  options=("$@")
  mkdir -p "$build/logs"
  local log="$build/logs/$name-build.log"
  if ! { cmake -S "$DARVEX_ROOT" -B "$build/$name" "${options[@]}" &&
         cmake --build "$build/$name" -j "$jobs" "${targets[@]}"; } >"$log" 2>&1; then
    say "the $name build failed; from its first error (whole log: $log):"
    local first
    first=$(grep -n -m1 -E 'error:|CMake Error|Error [0-9]|undefined reference' "$log" | cut -d: -f1)
    tail -n +"$(( ${first:-1} > 5 ? ${first:-1} - 5 : 1 ))" "$log" | head -n 60 >&2 || true
    return 1
  fi
}

# The two builds the program and its tests come from.
build_native() { build_in native "$@" -- -DCMAKE_BUILD_TYPE=Release; }
build_windows() {
  build_in win32 "$@" -- -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$DARVEX_ROOT/cmake/mingw-i686.cmake"
}

# Makes the 32-bit Wine prefix $WINEPREFIX when it is missing, and puts Wine's own fonts
# (fonts-wine: Tahoma, Marlett for the caption buttons, MS Sans Serif, Small Fonts) into its
# Fonts folder: Debian's Wine does not look for them where that package keeps them, and
# without them every dialog font falls back to a wider one.
prepare_wine() {
  export WINEARCH=win32
  export WINEDEBUG="${WINEDEBUG:--all}"
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      say "preparing Wine in $WINEPREFIX (first run only, about half a minute)"
      mkdir -p "$WINEPREFIX"
      wineboot --init >/dev/null 2>&1 || true
      wineserver -w || true
    fi
    local fonts="$WINEPREFIX/drive_c/windows/Fonts"
    if [ -d /usr/share/wine/fonts ] && [ ! -f "$fonts/marlett.ttf" ]; then
      mkdir -p "$fonts"
      cp -n /usr/share/wine/fonts/* "$fonts/"
    fi
    # The window tests open and close many windows on an Xvfb display, which has no window
    # manager: unmanaged, each closes at once instead of after Wine's two-second wait for one.
    # Only ui_tests.exe is set so; darvex.exe keeps its frame in every prefix.
    if ! grep -q 'AppDefaults\\\\ui_tests.exe\\\\X11 Driver' "$WINEPREFIX/user.reg" 2>/dev/null; then
      wine reg add 'HKCU\Software\Wine\AppDefaults\ui_tests.exe\X11 Driver' /v Managed /d N /f \
        >/dev/null 2>&1 || true
      wineserver -w || true
    fi
  ) 9>"$WINEPREFIX.lock"
}

# A Windows path (Z:\...) for a path of this machine, for arguments to Windows programs.
windows_path() {
  local dir
  dir="$(cd "$(dirname "$1")" && pwd)"
  echo "Z:$dir/$(basename "$1")" | tr / '\\'
}
