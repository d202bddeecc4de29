#!/bin/bash
# Linker launcher of the test programs: runs the link and fails it when the
# program takes a game function of fixed_results.def from anywhere but the
# game code's objects or a fake of the kit that answers the fixed result
# (ZRV_FAKE and its kin leave a mark, zrv_kit_fake_<name>, beside the
# definition). A hand-written fake could answer another v0 and hide callers
# that read it.
#
#   link_check.sh <fixed_results.def> <game code's build folder> <link command...>
set -u
table=$1
game=$(realpath -m "$2")
shift 2
mapfile -t names < <(sed -n 's/^ZRV_FIXED_RESULT(\([A-Za-z0-9_]*\),.*/\1/p' "$table")
trace=()
for n in "${names[@]}"; do
    trace+=("-Wl,--trace-symbol=$n" "-Wl,--trace-symbol=zrv_kit_fake_$n")
done
out=$("$@" "${trace[@]}" 2>&1)
rc=$?
# The link's own messages, without the traced ones.
[ -z "$out" ] || grep -v -E ': (definition of|reference to) ' <<<"$out" >&2
[ "$rc" -eq 0 ] || exit "$rc"

# "<object>: definition of <symbol>" lines, without the linker's name.
defined=$(sed -n 's/^[^:]*: \(.*: definition of .*\)$/\1/p' <<<"$out")
bad=0
for n in "${names[@]}"; do
    while IFS= read -r from; do
        [ -n "$from" ] || continue
        grep -q -F -x "$from: definition of zrv_kit_fake_$n" <<<"$defined" && continue
        case "$(realpath -m "${from%%(*}")" in
        "$game"/*) continue ;;
        esac
        echo "link check: $from defines $n, whose v0 is fixed (${table##*/}); fake it with ZRV_FAKE or" \
            "ZRV_FAKE_DOING (tests/RecompiledFuncs/kit/fakes.h), which answer it" >&2
        bad=1
    done < <(sed -n "s/^\(.*\): definition of $n\$/\1/p" <<<"$defined")
done
if [ "$bad" -ne 0 ]; then
    # What the link wrote is no program to run.
    args=("$@")
    for ((i = 0; i + 1 < ${#args[@]}; i++)); do
        [ "${args[i]}" = "-o" ] && rm -f -- "${args[i + 1]}"
    done
    exit 1
fi
exit 0
