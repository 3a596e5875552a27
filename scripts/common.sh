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
