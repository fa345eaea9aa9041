#!/usr/bin/env bash
# Refreshes the WPT URL data that the conformance tests read: urltestdata.json, toascii.json and
# IdnaTestV2.json from WPT's url/resources, the repository's LICENSE.md, and REVISION.
# Run by hand when updating; never by the build or the tests.
#
# Usage: third_party/wpt-url/refresh.sh WPT_CHECKOUT
#        third_party/wpt-url/refresh.sh REVISION
#   WPT_CHECKOUT  a folder holding a web-platform-tests checkout (a git work tree, or an unpacked
#                 archive of one)
#   REVISION      a commit, tag or branch of web-platform-tests, fetched with git (only
#                 url/resources and LICENSE.md are downloaded); the repository is
#                 $WPT_REPOSITORY, by default the public one
set -euo pipefail

usage() {
  sed -n '6,12s/^# \{0,1\}//p' "$0" >&2
  exit 2
}
[[ $# -eq 1 && $1 != -* ]] || usage

destination=$(cd "$(dirname "$0")" && pwd)
files=(urltestdata.json toascii.json IdnaTestV2.json)
repository=${WPT_REPOSITORY:-https://github.com/web-platform-tests/wpt.git}

workspace=$(mktemp -d)
trap 'rm -rf "$workspace"' EXIT

if [[ -d $1 ]]; then
  checkout=$(cd "$1" && pwd)
else
  checkout=$workspace/wpt
  git init -q "$checkout"
  git -C "$checkout" remote add origin "$repository"
  git -C "$checkout" sparse-checkout set --no-cone /LICENSE.md /url/resources/
  git -C "$checkout" fetch -q --depth 1 --filter=blob:none origin "$1"
  git -C "$checkout" checkout -q FETCH_HEAD
fi

for f in "${files[@]}" ; do
  [[ -f $checkout/url/resources/$f ]] || { echo "missing: $checkout/url/resources/$f" >&2; exit 1; }
done
[[ -f $checkout/LICENSE.md ]] || { echo "missing: $checkout/LICENSE.md" >&2; exit 1; }

# Check the data is JSON before replacing anything.
for f in "${files[@]}"; do
  python3 -c 'import json, sys; json.load(open(sys.argv[1], encoding="utf-8"))' \
    "$checkout/url/resources/$f"
done

# Only the checkout's own history counts, not that of a repository the folder happens to sit in.
if [[ $(git -C "$checkout" rev-parse --show-toplevel 2>/dev/null) == "$checkout" ]] &&
  commit=$(git -C "$checkout" rev-parse --verify -q HEAD); then
  commit_date=$(git -C "$checkout" show -s --format=%cs HEAD)
  revision="$commit ($commit_date)"
  determined="read with git rev-parse HEAD in the checkout the files were copied from"
else
  revision="unknown"
  determined="the files came from $1, a folder without git history: record the commit by hand"
fi

for f in "${files[@]}"; do
  cp "$checkout/url/resources/$f" "$destination/$f"
done
cp "$checkout/LICENSE.md" "$destination/LICENSE.md"
cat >"$destination/REVISION" <<EOF
Upstream:  web-platform-tests/wpt, folder url/resources
Files:     ${files[*]} (unchanged copies), LICENSE.md (the repository's licence)
Revision:  $revision

How it was determined: $determined (third_party/wpt-url/refresh.sh).
EOF
echo "Copied ${files[*]} and LICENSE.md at $revision into $destination"
echo "Run the conformance tests (ctest -L conformance) and update the known gaps they report."
