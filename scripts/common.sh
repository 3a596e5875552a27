# Shared by the build scripts: the project folder, the job count, the set-up
# step and a quiet configure that shows its log only when it fails.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${DOVRANE_JOBS:-$(nproc)}

"$here/scripts/setup.sh"

# configure BUILD_DIR [CMAKE_ARGS...]
configure() {
  local build=$1
  shift
  cmake -S "$here" -B "$build" -G Ninja "$@" > "$build.configure.log" 2>&1 \
    || { cat "$build.configure.log"; exit 1; }
}

# with_display COMMAND...: runs the command on a fresh virtual X display with
# a true-colour screen, since the editor tests and the host checks open real
# windows and paint them. -noreset: by default the server resets whenever its
# last client leaves and drops every connection still being set up, so with
# ctest running test processes side by side one that was connecting just then
# could not connect or died of SIGPIPE writing to the dropped connection.
with_display() {
  xvfb-run -a -s "-screen 0 2560x1600x24 -nolisten tcp -noreset" "$@"
}
