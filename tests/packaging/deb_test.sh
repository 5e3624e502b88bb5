#!/bin/sh
# The Debian package as a user gets it: built from the build tree, its
# dependencies declared, its files in place, and the programs running from it.
#   deb_test.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$build"
if ! cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
deb=$(ls "$work"/out/kvprog_*.deb)
echo "package: $(basename "$deb")"

# Declared dependencies: the Qt libraries found by dpkg-shlibdeps, libusb and the SVG plugin.
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6widgets6 libusb-1.0-0 libqt6svg6 libc6; do
  case "$depends" in
  *"$lib"*) ;;
  *) echo "missing dependency: $lib"; exit 1 ;;
  esac
done

dpkg-deb -x "$deb" "$work/root"
for file in usr/bin/kvprog usr/bin/kvprog-cli \
  usr/share/applications/kvprog.desktop \
  usr/share/icons/hicolor/scalable/apps/kvprog.svg \
  usr/share/mime/packages/kvprog.xml \
  usr/lib/udev/rules.d/60-kvprog.rules \
  usr/share/kvprog/help/kvprog.pdf \
  usr/share/man/man1/kvprog-cli.1 \
  usr/share/bash-completion/completions/kvprog-cli; do
  if [ ! -s "$work/root/$file" ]; then
    echo "not in the package: /$file"
    exit 1
  fi
done
ls "$work"/root/usr/share/kvprog/DeviceScripts/*.kds >/dev/null

# The programs run from the unpacked tree.
"$work/root/usr/bin/kvprog-cli" --virtual info | tee "$work/info.txt"
grep -q "Found Device Programmer" "$work/info.txt"
QT_QPA_PLATFORM=offscreen "$work/root/usr/bin/kvprog" --help >/dev/null

# As root, dpkg checks that this system could install it (nothing is changed).
if [ "$(id -u)" = 0 ]; then
  dpkg --dry-run -i "$deb"
fi
echo "package OK"
