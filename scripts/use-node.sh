# Sourced by the scripts: puts the project's own Node.js and npm (scripts/node/, installed by
# install-deps.sh only where the machine has no suitable Node.js) first on PATH. The Node.js
# comes in the one package of scripts/node/ that fits this machine, node-linux-<cpu>.
velmorada_node_modules="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/node/node_modules"
for velmorada_node_bin in "$velmorada_node_modules"/node-linux-*/bin; do
  if [ -x "$velmorada_node_bin/node" ]; then
    case ":$PATH:" in
      *":$velmorada_node_bin:"*) ;;
      *) export PATH="$velmorada_node_bin:$velmorada_node_modules/.bin:$PATH" ;;
    esac
  fi
done

# True when the given node runs a version the interface's tool chain supports (20.19+, 22.12+).
velmorada_node_suitable() {
  local version major minor
  version=$("$1" --version 2>/dev/null) || return 1
  version=${version#v}
  major=${version%%.*}
  minor=${version#*.}
  minor=${minor%%.*}
  [[ $major =~ ^[0-9]+$ && $minor =~ ^[0-9]+$ ]] || return 1
  ((major == 20 && minor >= 19 || major == 22 && minor >= 12 || major >= 23))
}
