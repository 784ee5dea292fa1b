#!/usr/bin/env bash
# Installs every Debian package listed in scripts/packages.txt that is not yet present, and a
# Node.js the interface's tool chain supports where the machine has none. (The build installs the
# npm packages of the interface and the schema check from their committed lockfiles.) Quiet when
# nothing is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
apt_updated=
apt_install() {
  echo "Installing: $*"
  if [ -z "$apt_updated" ]; then
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    apt_updated=1
  fi
  # --no-remove: nothing already installed (a Node.js from elsewhere, say) is ever taken away.
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends --no-remove "$@" >/dev/null
}

mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$here/packages.txt")
missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] || apt_install "${missing[@]}"

# Node.js: a suitable node and npm already on the machine are used as they are, wherever they came
# from. Otherwise Debian's npm (with Debian's own Node.js) installs the Node.js and npm pinned by
# scripts/node/package-lock.json into scripts/node/, which the scripts and CMake then put first;
# once there, it follows its lockfile. The machine's npm does that work, never the npm inside the
# folder it replaces.
machine_path=$PATH
own_stamp="$here/node/node_modules/.velmorada-lock"
# shellcheck source=use-node.sh
. "$here/use-node.sh"
if [ -f "$own_stamp" ] || ! { command -v npm >/dev/null && velmorada_node_suitable node; }; then
  PATH=$machine_path
  if ! command -v npm >/dev/null && ! apt_install npm; then
    echo "Debian's npm cannot be installed beside the Node.js on this machine, which is kept;" \
      "give it an npm, or install Node.js 22, and run this again" >&2
    exit 1
  fi
  if [ ! -f "$own_stamp" ] || ! cmp -s "$here/node/package-lock.json" "$own_stamp"; then
    echo "Installing Node.js into scripts/node/ (the machine's own is missing or older than 20.19)"
    (cd "$here/node" && npm ci --no-audit --no-fund --loglevel=error)
    cp "$here/node/package-lock.json" "$own_stamp"
  fi
  . "$here/use-node.sh"
  if ! velmorada_node_suitable node; then
    echo "scripts/node/ holds no Node.js for this machine ($(uname -m)); install Node.js 22 and run this again" >&2
    exit 1
  fi
fi
