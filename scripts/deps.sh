#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the programs need
# (gnumeric: its ssconvert checks that a spreadsheet program reads our
# exported workbooks; qt6-translations-l10n: Qt's own dialogs and buttons in
# Korean; libssl-dev: the tests' https server; mdbtools-dev: legacy Access
# files; mdbtools: its mdb-export checks our reading of Access files in the
# tests and is the baseline of the Access copy benchmark; libxcb1-dev: the
# window manager's close requests to windows that a modal window blocks;
# python3: its sqlite3 module is the other tool writing the analysis file in
# the working tables' tests, and copying it over the file in the agent's;
# sqlite3, rsync: the sqlite3 shell's .restore and rsync -I put a backup back
# over the analysis file in the agent's tests, as users do; openbox, xdotool,
# x11-utils: a window manager with workspaces, and a user's and a viewer's
# requests to it and to a virtual screen, in the tests of a second start).
# Quick when everything is present already. Says so in one line, prefixed
# with $VELT_SAY (default "deps").
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev qt6-webengine-dev
  libsqlite3-dev libgtest-dev libgmock-dev
  libcurl4-openssl-dev libssl-dev libxlsxwriter-dev libminizip-dev zlib1g-dev
  mdbtools-dev mdbtools libxcb1-dev
  fonts-nanum qt6-translations-l10n xvfb xauth
  gnumeric xdg-utils file python3 sqlite3 rsync
  openbox xdotool x11-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

say="${VELT_SAY:-deps}"
if [ ${#missing[@]} -eq 0 ]; then
  echo "$say: packages: all present"
  exit 0
fi

echo "$say: packages: installing ${missing[*]} (apt-get; a few minutes)"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
