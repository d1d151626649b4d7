#!/usr/bin/env bash
# Installs the Debian 12 packages a job needs, when any is missing:
#   tools/install-deps.sh run      the program, sxout and the demo data (`make run`)
#   tools/install-deps.sh package  the same and what `make package` uses
#   tools/install-deps.sh [full]   everything: tests, sanitizers, fuzzing, benchmarks (`make test`, CI)
# As root it runs apt-get; otherwise it says what to install and fails.
set -euo pipefail
set_name=${1:-full}
run_packages=(build-essential cmake pkg-config librtmidi-dev libjack-jackd2-dev libcli11-dev nlohmann-json3-dev libsqlite3-dev)
package_packages=(file lintian)
test_packages=(libgtest-dev libgmock-dev libvterm-dev jackd2 python3 clang libclang-rt-14-dev bash-completion)
bench_packages=(libncurses-dev htop alsa-utils)  # benchmarks: the ncurses anchor, htop and amidi as anchors
case "$set_name" in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  full) packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}") ;;
  *) echo "usage: $0 [run|package|full]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "== installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null
