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

# Installs what is missing (quiet when nothing is); `setup --bench` with the benchmarks' peers.
setup() { bash "$DARVEX_ROOT/scripts/setup.sh" "$@"; }

# build_in NAME [TARGET...] [-- CMAKE-OPTION...]: configures the whole project in
# $build/NAME from the preset NAME and builds the targets (all when none are named), any
# compiler warning failing the build. What CMake and the compiler print goes to
# $build/logs/NAME-build.log, which is shown, from its first error, when the build fails. A
# build named in DARVEX_BUILT (set by the test command, which has built those already) is left
# as it is.
build_in() {
  local name=$1; shift
  local targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do targets+=(--target "$1"); shift; done
  [ "${1:-}" = "--" ] && shift
  case " ${DARVEX_BUILT:-} " in *" $name "*) return 0 ;; esac
  mkdir -p "$build/logs"
  local log="$build/logs/$name-build.log"
  if ! { configure_in "$name" "$@" && cmake --build "$build/$name" -j "$jobs" "${targets[@]}"; } \
       >"$log" 2>&1; then
    say "the $name build failed; from its first error (whole log: $log):"
    local first
    first=$(grep -n -m1 -E 'error:|CMake Error|Error [0-9]|undefined reference' "$log" | cut -d: -f1)
    tail -n +"$(( ${first:-1} > 5 ? ${first:-1} - 5 : 1 ))" "$log" | head -n 60 >&2 || true
    return 1
  fi
}

# configure_in NAME [CMAKE-OPTION...]: configures (or configures again) $build/NAME from the
# preset NAME of CMakePresets.json (which also says every warning is an error).
configure_in() {
  local name=$1; shift
  cmake --preset "$name" -S "$DARVEX_ROOT" -B "$build/$name" "$@"
}

# The builds, each a preset: the program and its tests natively (with the compile_commands.json
# that clang-tidy reads) and for Windows, and the clang build with AddressSanitizer and
# UndefinedBehaviorSanitizer, which the sanitized tests and the fuzz targets share (the fuzzer's
# coverage hooks in every library do the tests no harm, and one build costs half of two).
build_native() { build_in native "$@"; }
build_windows() { build_in win32 "$@"; }
build_sanitized() { build_in sanitized "$@"; }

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

# offer_file_size_limits: lets the Windows program this script is about to `exec` limit the size
# of the files it writes, as a full disk would, for a while (tests/support/FileSizeLimit.cpp):
# a Windows program cannot do that itself, so it asks through files in the folder that
# DARVEX_FILE_SIZE_LIMITS names (Z:\...), and a helper started here answers with `prlimit` on
# this process, which stays the same process across `exec wine`. The program asks by writing
# the limit in bytes (0 for none) to "request" (written beside it and renamed), and is told
# "answer" with the same number once the limit holds. Programs it starts get the limit it has
# then. A write beyond the limit then fails instead of ending the program (SIGXFSZ ignored).
offer_file_size_limits() {
  mkdir -p "$build/tmp"
  local folder
  folder="$(mktemp -d "$build/tmp/file-size-limits.XXXXXX")"
  export DARVEX_FILE_SIZE_LIMITS
  DARVEX_FILE_SIZE_LIMITS="$(windows_path "$folder")"
  trap '' XFSZ
  serve_file_size_limits "$$" "$folder" </dev/null >/dev/null 2>&1 &
}

serve_file_size_limits() {
  local pid=$1 folder=$2 nap bytes limit
  trap 'rm -rf "$folder"' EXIT
  trap 'exit 1' TERM INT HUP
  exec {nap}<> <(:)  # a pipe no one writes to: `read -t` on it waits without starting a process
  while kill -0 "$pid" 2>/dev/null; do
    if [ -f "$folder/request" ] && read -r bytes <"$folder/request"; then
      rm -f "$folder/request"
      bytes=${bytes%$'\r'}
      limit=$bytes
      [ "$bytes" = 0 ] && limit=unlimited
      if ! [[ $bytes =~ ^[0-9]+$ ]] || ! prlimit --pid "$pid" --fsize="$limit:"; then bytes=failed; fi
      echo "$bytes" >"$folder/answer.tmp"
      mv "$folder/answer.tmp" "$folder/answer"
    fi
    read -r -t 0.01 -u "$nap" || true
  done
}

# A Windows path (Z:\...) for a path of this machine, for arguments to Windows programs.
windows_path() {
  local dir
  dir="$(cd "$(dirname "$1")" && pwd)"
  echo "Z:$dir/$(basename "$1")" | tr / '\\'
}
