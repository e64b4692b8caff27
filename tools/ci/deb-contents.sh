#!/usr/bin/env bash
# CI: what the .deb holds, read from the package file itself (nothing installed, no root): the
# two "what goes here" notes with the sources' text, read-only, and none of the demo's files.
# package-deb.sh runs it before it installs the package.
# Needs the packages of bash tools/release.sh. Usage: bash tools/ci/deb-contents.sh [DEB]
source "$(dirname "$0")/lib.sh"
deb=${1:-$deb}

echo "== the .deb's contents"
[ -f "$deb" ] || fail "no $deb: run bash tools/release.sh first"
dpkg-deb -c "$deb" >"$scratch/listing" || fail "dpkg-deb cannot list $deb"
# The paths alone, without dpkg-deb's "./" and a folder's closing "/".
awk '{ print $6 }' "$scratch/listing" | sed 's|^\./|/|; s|/$||' >"$scratch/paths"
dpkg-deb -x "$deb" "$scratch/root" || fail "dpkg-deb cannot unpack $deb"

# No demo data: no mission file, nor the list of what the demo game had installed and kept, nor
# the stand-in game, by name; nor by bytes: the demo mission files begin "Tamarvell demo ".
demo=$(grep -i -e '\.lvl$' -e '\.lvl\.' -e '/installed-and-kept\.txt$' -e '/demo-game\(/\|$\)' \
    -e '/BattlefrontII\.exe$' -e '/make_demo_data$' "$scratch/paths" || true)
[ -z "$demo" ] || fail "the .deb ships demo data: $demo"
demo=$(grep -rl -F "Tamarvell demo " "$scratch/root" || true)
[ -z "$demo" ] || fail "the .deb ships a demo mission file: $demo"
while IFS= read -r -d '' file; do
    cmp -s "$file" data/demo-game/BattlefrontII.exe && fail "the .deb ships the stand-in game: $file"
done < <(find "$scratch/root" -type f -print0)
pass "no demo data: no mission file, no installed-and-kept.txt, no stand-in game"

# The package's data folder holds the map list and the notes, and nothing else.
expected=(/usr/share/tamarvell /usr/share/tamarvell/data /usr/share/tamarvell/data/list.bft
    /usr/share/tamarvell/data/new /usr/share/tamarvell/data/new/what-goes-here.txt
    /usr/share/tamarvell/data/old /usr/share/tamarvell/data/old/what-goes-here.txt)
shipped=$(grep '^/usr/share/tamarvell\(/\|$\)' "$scratch/paths" | sort)
[ "$shipped" = "$(printf '%s\n' "${expected[@]}" | sort)" ] ||
    fail "/usr/share/tamarvell holds: $(tr "\n" " " <<<"$shipped")"
for folder in new old; do
    note=/usr/share/tamarvell/data/$folder/what-goes-here.txt
    grep -q "^-rw-r--r-- root/root .* \.$note\$" "$scratch/listing" ||
        fail "$note is not a read-only file of root's: $(grep "$note" "$scratch/listing")"
    cmp "$scratch/root$note" "packaging/data-$folder.txt" ||
        fail "$note is not packaging/data-$folder.txt with Linux line ends"
done
pass "the notes in /usr/share/tamarvell/data/new and old: the sources' text, read-only"
