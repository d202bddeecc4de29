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

zrv_install_packages() {
    local missing
    missing="$(zrv_missing_packages)"
    [ -n "$missing" ] || return 0
    echo "[setup] installing: $missing"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    # shellcheck disable=SC2086
    $sudo apt-get install -y -qq --no-install-recommends $missing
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
