# Shared set-up of scripts/test and scripts/run: packages, configure, build.
set -euo pipefail

ZRV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

zrv_missing_packages() {
    local pkg missing=()
    while read -r pkg; do
        pkg="${pkg%%#*}"
        pkg="$(echo "$pkg" | tr -d '[:space:]')"
        [ -n "$pkg" ] || continue
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done < "$ZRV_ROOT/scripts/packages.txt"
    echo "${missing[@]:-}"
}

# Installs what packages.txt lists and dpkg lacks: one line saying what,
# one when done. The package manager's own output goes to ZRV_SETUP_LOG
# (build/setup-packages.log by default); a failed step shows its last lines.
zrv_install_packages() {
    local missing
    missing="$(zrv_missing_packages)"
    [ -n "$missing" ] || return 0
    echo "[setup] installing: $missing"
    local sudo="" rc=0 log="${ZRV_SETUP_LOG:-$ZRV_ROOT/build/setup-packages.log}"
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    mkdir -p "$(dirname "$log")"
    : >"$log"
    export DEBIAN_FRONTEND=noninteractive
    # shellcheck disable=SC2086
    ZRV_APT_LOG="$log" zrv_apt $sudo update -qq &&
        ZRV_APT_LOG="$log" zrv_apt $sudo install -y -qq --no-install-recommends $missing || rc=$?
    if [ "$rc" -ne 0 ]; then
        echo "[setup] the package step failed (status $rc); the last lines of $log:" >&2
        tail -n "${ZRV_SETUP_LOG_LINES:-20}" "$log" >&2
        return "$rc"
    fi
    echo "[setup] done (the package manager's output is in $log)"
}

# zrv_apt [sudo] ARGS...: apt-get that waits for another package manager's
# lock (up to ZRV_APT_LOCK_TIMEOUT seconds, 1800 by default) instead of
# failing at once, and says once that it waits and for how long at most.
# apt's output goes to the file ZRV_APT_LOG when set (appended), else to
# the terminal.
# The first try does not wait, so a held lock is seen before apt waits
# inside (silent with -qq); later tries pass the time left as apt's lock
# timeout, and a lock apt takes without one (apt-get update's lists lock)
# is tried again every two seconds.
zrv_apt() {
    local sudo=()
    if [ "${1:-}" = sudo ]; then sudo=(sudo); shift; fi
    local timeout="${ZRV_APT_LOCK_TIMEOUT:-1800}" start="$SECONDS" wait=0 said=0 err rc
    err="$(mktemp)"
    while :; do
        rc=0
        if [ -n "${ZRV_APT_LOG:-}" ]; then
            "${sudo[@]}" apt-get -o DPkg::Lock::Timeout="$wait" "$@" >>"$ZRV_APT_LOG" 2>"$err" || rc=$?
        else
            "${sudo[@]}" apt-get -o DPkg::Lock::Timeout="$wait" "$@" 2>"$err" || rc=$?
        fi
        if [ "$rc" -ne 0 ] && grep -q "Could not get lock" "$err" && [ $((SECONDS - start)) -lt "$timeout" ]; then
            if [ "$said" -eq 0 ]; then
                echo "[setup] waiting for another package manager, at most ${timeout} s:" \
                    "$(grep -m1 "Could not get lock" "$err" | sed 's/^E: //')"
                said=1
            else
                sleep 2
            fi
            wait=$((timeout - (SECONDS - start)))
            [ "$wait" -gt 0 ] || wait=1
            continue
        fi
        if [ -n "${ZRV_APT_LOG:-}" ]; then cat "$err" >>"$ZRV_APT_LOG"; else cat "$err" >&2; fi
        rm -f "$err"
        return "$rc"
    done
}

# zrv_configure BUILD_DIR BUILD_TYPE [extra cmake args...]
zrv_configure() {
    local dir="$1" type="$2"
    shift 2
    local launcher=()
    if command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$ZRV_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "${launcher[@]}" "$@" >/dev/null
}

# zrv_build BUILD_DIR BUILD_TYPE [extra cmake args...]; ZRV_BUILD_TARGET, when
# set, builds only that target and what it links; ZRV_BUILD_JOBS sets the
# build's parallelism (all cores by default).
zrv_build() {
    local dir="$1" type="$2"
    shift 2
    local target=()
    if [[ -n "${ZRV_BUILD_TARGET:-}" ]]; then
        target=(--target "$ZRV_BUILD_TARGET")
    fi
    zrv_configure "$dir" "$type" "$@"
    cmake --build "$dir" --parallel "${ZRV_BUILD_JOBS:-$(nproc)}" "${target[@]}"
}
