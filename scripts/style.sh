#!/usr/bin/env bash
# The style check: the C++'s layout (clang-format) and faults (clang-tidy),
# the JavaScript's lint and layout (eslint). Prints each file that breaks a
# rule and what it breaks, and exits non-zero then.
#   scripts/style.sh                  every check (clang-tidy reads the build's
#                                     compile_commands.json: build first)
#   scripts/style.sh format|lint|tidy one of them
#   scripts/style.sh --fix            rewrites the layout in place
#                                     (clang-format -i, eslint --fix)
# The C++ files are those git knows of, new ones included; eslint takes every
# JavaScript file but those its config ignores (built output, node_modules).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_dir=${NORV_BUILD_DIR:-build}
jobs=$(nproc)

# The project's C++ files, NUL-separated; outside a git checkout, those of
# the folders that hold C++.
cpp_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' |
      while IFS= read -r -d '' f; do [ -f "$f" ] && printf '%s\0' "$f"; done
  else
    find src tests bench fuzz tools \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z
  fi
}

check_format() {
  local failed=0 f
  while IFS= read -r -d '' f; do
    if ! diff -u --label "$f" --label "$f (as clang-format lays it out)" "$f" <(clang-format --style=file "$f"); then
      failed=1
    fi
  done < <(cpp_files)
  if ((failed)); then
    echo "style: the C++ above is not laid out as .clang-format says; scripts/style.sh --fix mends it" >&2
    return 1
  fi
  echo "style: clang-format: every C++ file is laid out as .clang-format says"
}

check_lint() {
  if ! node_modules/.bin/eslint --max-warnings 0 .; then
    echo "style: eslint found the faults above; scripts/style.sh --fix mends the layout ones" >&2
    return 1
  fi
  echo "style: eslint: no faults"
}

# clang-tidy over the program (src/) and the tools that build its assets
# (tools/), a process a file, $jobs at once. The tests, benchmarks and fuzz
# drivers are left out: parsing GoogleTest and the JSON library's headers for
# them would double the run for code that is run, not shipped.
check_tidy() {
  local commands="$build_dir/compile_commands.json"
  if [ ! -f "$commands" ]; then
    echo "style: $commands is missing: build first (scripts/build.sh)" >&2
    return 1
  fi
  local files
  files=$(node -e '
    const [root, commands] = process.argv.slice(1);
    const inside = new RegExp(`^${root.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}/(src|tools)/.*\\.cpp$`);
    const files = new Set(require(commands).map((c) => c.file).filter((f) => inside.test(f)));
    console.log([...files].sort().join("\n"));' "$root" "$(realpath "$commands")")
  local count
  count=$(grep -c . <<<"$files")
  # Each file's findings are printed at once, after its run, so that files
  # checked side by side do not interleave.
  if ! tr '\n' '\0' <<<"$files" | xargs -0 -P "$jobs" -n 1 bash -c '
      out=$(clang-tidy -p "$1" --quiet --header-filter="^$2/(src|tools)/" "$3" 2>&1) && exit 0
      printf "%s\n" "$out" | grep -v -E "^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$"
      exit 1' _ "$build_dir" "$root"; then
    echo "style: clang-tidy found the faults above (checks: .clang-tidy)" >&2
    return 1
  fi
  echo "style: clang-tidy: no faults in $count files"
}

fix() {
  cpp_files | xargs -0 -r clang-format --style=file -i
  node_modules/.bin/eslint --fix . || true
  echo "style: layout rewritten; what is left to mend by hand: scripts/style.sh"
}

case "${1:-all}" in
  format) check_format ;;
  lint) check_lint ;;
  tidy) check_tidy ;;
  --fix) fix ;;
  all)
    status=0
    check_format || status=1
    check_lint || status=1
    check_tidy || status=1
    exit $status
    ;;
  *)
    echo "usage: scripts/style.sh [format|lint|tidy|--fix]" >&2
    exit 2
    ;;
esac
