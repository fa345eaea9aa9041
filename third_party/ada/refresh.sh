#!/usr/bin/env bash
# Refreshes the vendored ada URL library: its single-file amalgamation (ada.h, ada.cpp), made by
# ada's own singleheader/amalgamate.py, its licence files and VERSION.
# Run by hand when updating; never by the build or the tests.
#
# Usage: third_party/ada/refresh.sh ADA_CHECKOUT
#        third_party/ada/refresh.sh REF
#   ADA_CHECKOUT  a folder holding an ada source tree (a git clone gives the amalgamation its
#                 commit's date and VERSION its commit; a plain tree the current time)
#   REF           a release tag such as v3.4.4, or a commit, fetched with git from
#                 $ADA_REPOSITORY, by default the public repository
set -euo pipefail

usage() {
  sed -n '6,11s/^# \{0,1\}//p' "$0" >&2
  exit 2
}
[[ $# -eq 1 && $1 != -* ]] || usage

destination=$(cd "$(dirname "$0")" && pwd)
repository=${ADA_REPOSITORY:-https://github.com/ada-url/ada.git}

workspace=$(mktemp -d)
trap 'rm -rf "$workspace"' EXIT

if [[ -d $1 ]]; then
  checkout=$(cd "$1" && pwd)
else
  checkout=$workspace/ada
  git init -q "$checkout"
  git -C "$checkout" fetch -q --depth 1 "$repository" "$1"
  git -C "$checkout" -c advice.detachedHead=false checkout -q FETCH_HEAD
fi

for f in singleheader/amalgamate.py include/ada/ada_version.h LICENSE-APACHE LICENSE-MIT; do
  [[ -f $checkout/$f ]] || { echo "missing: $checkout/$f (not an ada source tree?)" >&2; exit 1; }
done
version=$(sed -n 's/^#define ADA_VERSION "\(.*\)"$/\1/p' "$checkout/include/ada/ada_version.h")
[[ -n $version ]] || { echo "no ADA_VERSION in include/ada/ada_version.h" >&2; exit 1; }

# amalgamate.py stamps the files with the date of the commit checked out in its working folder.
(cd "$checkout" &&
  AMALGAMATE_OUTPUT_PATH=$workspace/out python3 singleheader/amalgamate.py >/dev/null)

cp "$workspace/out/ada.h" "$workspace/out/ada.cpp" "$destination/"
cp "$checkout/LICENSE-APACHE" "$checkout/LICENSE-MIT" "$destination/"
# VERSION: ada's version number, then the commit when the tree has one, and how far it is past
# the release tag (a shallow fetch knows no tags, so it names only the commit).
{
  echo "$version"
  if [[ $(git -C "$checkout" rev-parse --show-toplevel 2>/dev/null) == "$checkout" ]]; then
    echo "commit $(git -C "$checkout" show -s --format='%H (%cs)' HEAD)"
    if described=$(git -C "$checkout" describe --tags 2>/dev/null); then
      echo "describe $described"
    fi
  fi
} >"$destination/VERSION"
echo "ada $version amalgamated into $destination:"
cat "$destination/VERSION"
echo "Build, run the url tests (ctest -R url; ctest -L conformance) and update the known gaps."
