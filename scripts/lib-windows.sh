# Shared by the Windows scripts: the cross build, a Wine prefix in code page
# 932 and one headless display for every Wine step.
# shellcheck shell=bash
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

MERVOLA_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix cmake make googletest wine wine64 fonts-wine
                          xvfb locales fonts-ipafont-gothic)
MERVOLA_WIN_BUILD="${MERVOLA_WIN_BUILD:-$MERVOLA_ROOT/build/windows}"

# Another apt-get may hold the lock for a while: wait for it instead of failing.
ensure_windows_packages() {
  local attempt
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    ensure_packages "${MERVOLA_WINDOWS_PACKAGES[@]}" && return 0
    echo "apt-get failed (attempt $attempt), retrying in 20 s" >&2
    sleep 20
  done
  return 1
}

windows_build() {  # windows_build [CMAKE-ARGS...]
  cmake -S "$MERVOLA_ROOT" -B "$MERVOLA_WIN_BUILD" \
    -DCMAKE_TOOLCHAIN_FILE="$MERVOLA_ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DMERVOLA_WERROR=ON "$@" >/dev/null
  cmake --build "$MERVOLA_WIN_BUILD" -j "$MERVOLA_JOBS"
}

# Wine takes its code page from the locale of each process: without
# ja_JP.UTF-8 GetACP() is 1252. A private copy needs no change to the system.
ensure_japanese_locale() {
  if locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
    return 0
  fi
  local dir="$MERVOLA_WIN_BUILD/locale"
  if [ ! -f "$dir/ja_JP.UTF-8/LC_CTYPE" ]; then
    mkdir -p "$dir"
    localedef -i ja_JP -f UTF-8 "$dir/ja_JP.UTF-8" 2>/dev/null ||
      [ -f "$dir/ja_JP.UTF-8/LC_CTYPE" ]
  fi
  export LOCPATH="$dir"
}

# wine_session_start: the display, the prefix and a running wineserver.
wine_session_start() {
  ensure_japanese_locale
  unset LC_ALL LC_CTYPE LANGUAGE
  export LANG=ja_JP.UTF-8
  export WINEPREFIX="$MERVOLA_WIN_BUILD/wineprefix"
  export WINEARCH=win64
  export WINEDEBUG=-all
  # No Mono or Gecko download prompts in a fresh prefix.
  export WINEDLLOVERRIDES="mscoree,mshtml="

  local n
  for n in $(seq 90 130); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  MERVOLA_XVFB_PID=$!
  export DISPLAY=":$n"
  local i
  for i in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.1
  done
  trap wine_session_end EXIT

  # One persistent wineserver for every Wine step (no start-up per test exe).
  wineserver -p >/dev/null 2>&1 || true
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== creating the Wine prefix" >&2
    wineboot --init >/dev/null 2>&1
  fi
  local stamp="$WINEPREFIX/.mervola-settings-1"
  if [ ! -f "$stamp" ]; then
    # Unmanaged windows: otherwise every closed window costs about 2 s.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    # Wine marks Unix dot files hidden; on Windows ".eml" is a plain file.
    wine reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f >/dev/null 2>&1
    # The form's font by its Japanese name, on the IPA Gothic face.
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ ゴシック' /d 'IPAGothic' \
      /f >/dev/null 2>&1
    # Wine's own fonts (Marlett draws the caption buttons), where this Wine
    # build does not look for them.
    local font
    for font in /usr/share/wine/fonts/*.ttf; do
      [ -f "$font" ] && cp -n "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
    done
    touch "$stamp"
  fi
  # Wine's services start with the first process; started here with their
  # output sent away, they do not hold ctest's output pipe open.
  wine cmd /c exit >/dev/null 2>&1
}

wine_session_end() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "${MERVOLA_XVFB_PID:-}" ]; then
    kill "$MERVOLA_XVFB_PID" 2>/dev/null || true
    wait "$MERVOLA_XVFB_PID" 2>/dev/null || true
    MERVOLA_XVFB_PID=
  fi
}
