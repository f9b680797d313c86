# Sourced by the whole-process scripts with their arguments [build-dir] [seconds]: moves to the
# source tree and sets build, seconds and bin, the folder of a built pmshell and its panel.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=${1:-build}
seconds=${2:-60}
bin=$PWD/$build/bin
[[ -x $bin/pmshell && -f $bin/wplumars.dll ]] || { echo "build first: $bin has no pmshell" >&2; exit 1; }
