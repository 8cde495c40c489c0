#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root and runs an
# example with the installed runtime and builder: the layout, the
# dependencies, the man pages, the desktop entry and the MIME type.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "== package"
build_dir=${BUILD_DIR:-build-package}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOLVO_TESTS=OFF -DKOLVO_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j "${JOBS:-6}"
rm -f "$build_dir"/kolvo_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
deb=$(ls "$build_dir"/kolvo_*.deb)
echo "package: $deb"

fail() { echo "package_check: $*" >&2; exit 1; }

depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for lib in libicu libpng libstdc++6 libc6; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib"
done
if [ -e "$build_dir/libkolvo_desktop.so" ]; then
  [[ $depends == *libqt6widgets6* ]] || fail "Depends lacks libqt6widgets6"
fi
[ "$(dpkg-deb --field "$deb" Version)" = "$("$build_dir/kolvo" --version | cut -d' ' -f2)" ] ||
  fail "the package version is not the program's"

root=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$root" "$work"' EXIT
dpkg -x "$deb" "$root"
for f in usr/bin/kolvo usr/bin/kolvo-build \
         usr/share/man/man1/kolvo.1.gz usr/share/man/man1/kolvo-build.1.gz \
         usr/share/doc/kolvo/README.md usr/share/doc/kolvo/source-format.md \
         usr/share/applications/kolvo.desktop usr/share/mime/packages/kolvo.xml; do
  [ -e "$root/$f" ] || fail "the package lacks /$f"
done

# The man pages format without warnings, and name every option of --help.
if command -v groff >/dev/null; then
  for page in kolvo kolvo-build; do
    warnings=$(zcat "$root/usr/share/man/man1/$page.1.gz" | groff -man -Tutf8 -ww -z 2>&1 || true)
    [ -z "$warnings" ] || fail "$page.1: $warnings"
    text=$(zcat "$root/usr/share/man/man1/$page.1.gz" | groff -man -Tascii -P -cbou 2>/dev/null)
    for option in $("$root/usr/bin/$page" --help | grep -oE '^ +(-[a-z]|--[a-z-]+)' | tr -d ' '); do
      grep -qF -- "$option" <<<"$text" || fail "$page.1 does not describe $option"
    done
  done
fi

# The desktop entry and the MIME type: a .klv file is a Kolvo program, by
# its name and by its magic.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/kolvo.desktop" || fail "the desktop entry is not valid"
fi
grep -q '^Exec=kolvo %f$' "$root/usr/share/applications/kolvo.desktop" || fail "the desktop entry does not run kolvo"
if command -v update-mime-database >/dev/null; then
  update-mime-database "$root/usr/share/mime" >/dev/null 2>&1 || fail "the MIME type does not load"
  grep -q '^application/x-kolvo-program:\*\.klv$' "$root/usr/share/mime/globs" || fail "*.klv is not a Kolvo program"
  grep -q 'application/x-kolvo-program' "$root/usr/share/mime/magic" || fail "the magic is not registered"
fi

# The installed programs build and run an example.
"$root/usr/bin/kolvo-build" examples/hello.kls -c "$work/hello.klv"
"$root/usr/bin/kolvo" --headless "$work/hello.klv" > "$work/hello.out"
cmp -s "$work/hello.out" tests/programs/hello.out || {
  diff "$work/hello.out" tests/programs/hello.out || true
  fail "the installed runtime printed something else"
}
# The desktop host is a module beside the runtime (../lib/kolvo/): the
# installed runtime finds it and opens its window (offscreen, no display).
if [ -e "$build_dir/libkolvo_desktop.so" ]; then
  module=$(cd "$root" && find usr -name libkolvo_desktop.so | head -n 1)
  [ -n "$module" ] || fail "the package lacks the desktop host module"
  [[ $module == usr/lib/kolvo/* ]] || fail "the desktop module is not in ../lib/kolvo beside the runtime: /$module"
  QT_QPA_PLATFORM=offscreen "$root/usr/bin/kolvo" --ticks 3 "$work/hello.klv" > "$work/hello-window.out" ||
    fail "the installed runtime did not run with its window"
  cmp -s "$work/hello-window.out" tests/programs/hello.out || fail "the windowed run printed something else"
fi
# An executable made with the installed builder carries the installed runtime.
"$root/usr/bin/kolvo-build" examples/hello.kls -o "$work/hello"
KOLVO_OPTIONS=--headless "$work/hello" > "$work/hello-exe.out"
cmp -s "$work/hello-exe.out" tests/programs/hello.out || fail "the executable printed something else"
# And a program comes back as source with the installed builder.
"$root/usr/bin/kolvo-build" --source "$work/hello.klv" -d "$work/src"
"$root/usr/bin/kolvo-build" "$work/src/hello.kls" -c "$work/again.klv"
cmp -s "$work/hello.klv" "$work/again.klv" || fail "the source written by --source builds another container"
echo "package_check: $deb installs and runs"
