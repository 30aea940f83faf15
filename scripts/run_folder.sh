# A folder of the run's own for a script's output (its pictures, logs and
# scratch data), so that runs side by side in one build directory (two ctest
# runs, or a walk started by hand during one) never write into each other's:
# sourced by the scripts that write output.
#
#   source scripts/run_folder.sh
#   run_folder BASE      # $out: a new, empty BASE/run-<date>-<time>-<pid>
#
# BASE/latest names the newest run's folder. A run holds a lock on its
# folder's .running file while it lasts (the script and every process it
# starts keep it); each new run removes the folders of the runs that have
# ended but the newest three, and never a folder whose run goes on.

run_folder() {
    local base=$1 sweep run ended=() d
    mkdir -p "$base"
    # One run at a time makes its folder and sweeps: a folder is locked by
    # its run before any other run looks at it.
    exec {sweep}>>"$base/.runs"
    flock "$sweep"
    out=$base/run-$(date +%Y%m%d-%H%M%S)-$$
    mkdir -p "$out"
    exec {run}>"$out/.running"
    flock "$run"
    for d in "$base"/run-*; do
        if [ "$d" = "$out" ] || [ ! -d "$d" ]; then continue; fi
        flock -n "$d/.running" true 2>/dev/null && ended+=("$d")
    done
    # The glob sorts the folders by their start: the oldest first.
    if [ "${#ended[@]}" -gt 3 ]; then
        rm -rf "${ended[@]:0:${#ended[@]}-3}"
    fi
    ln -sfn "${out##*/}" "$base/latest"
    flock -u "$sweep"
    exec {sweep}>&-
}
