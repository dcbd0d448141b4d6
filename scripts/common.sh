# Sourced by the other scripts: strict mode, the project's root as working folder, and where things
# are. With SANITIZE=1 they build and use a second module, under AddressSanitizer and UBSan.
set -euo pipefail
started_in=$PWD  # Where the user stands, for the paths that a user gives.
cd "$(dirname "${BASH_SOURCE[0]}")/.."

root=$PWD
venv=$root/.venv
build=$root/build${SANITIZE:+-sanitize}

# Runs Python with the built module and the stand-in host on its path, from any folder.
run_python() {
  local settings=("PYTHONPATH=$build:$root/host")
  if [ -n "${SANITIZE:-}" ]; then
    settings+=(
      "LD_PRELOAD=$(c++ -print-file-name=libasan.so) $(c++ -print-file-name=libstdc++.so)"
      # The interpreter frees little at exit; leaks are found by counting objects in the tests. A
      # smaller quarantine, and freed memory handed back, keep a run's many processes within the
      # machine's memory.
      ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=32:allocator_release_to_os_interval_ms=500
      UBSAN_OPTIONS=print_stacktrace=1 PYTHONMALLOC=malloc
    )
  fi
  env "${settings[@]}" "$venv/bin/python" "$@"
}
