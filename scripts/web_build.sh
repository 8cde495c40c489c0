#!/usr/bin/env bash
# Builds the runtime for the browser (wasm32, Emscripten).
# The libraries the runtime needs besides the C++ library (ICU, libpng, zlib,
# libsndfile) come from Debian's source packages, fetched with apt-get source from
# the mirror this machine already uses and built once into a cache folder;
# later runs reuse it. Nothing is downloaded from anywhere else.
#   KOLVO_WEB_CACHE  cache folder (default: .web-cache in the source tree)
#   WEB_BUILD_DIR    build folder of the runtime (default: build-web)
# With --test it then checks the memory manager and runs the end-to-end
# programs under node, and the demo page in headless Chromium against the
# native build (build/, which must be there).
set -euo pipefail
run_tests=false
for argument in "$@"; do
  case "$argument" in
    --test) run_tests=true ;;
    *) echo "usage: scripts/web_build.sh [--test]" >&2; exit 2 ;;
  esac
done
cd "$(dirname "$0")/.."
root=$(pwd)
cache=${KOLVO_WEB_CACHE:-$root/.web-cache}
build_dir=${WEB_BUILD_DIR:-$root/build-web}
jobs=${WEB_JOBS:-6}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
prefix=$cache/prefix

sudo_cmd=""
if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
need=()
web_packages=(emscripten dpkg-dev nodejs icu-devtools)
if $run_tests; then web_packages+=(chromium imagemagick python3); fi
for p in "${web_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
# A Node.js from elsewhere also does.
if [[ " ${need[*]} " == *" nodejs "* ]] && command -v node >/dev/null; then
  need=("${need[@]/nodejs/}")
fi
need=($(printf '%s\n' "${need[@]}" | grep -v '^$' || true))
if [ ${#need[@]} -gt 0 ]; then
  echo "web: installing ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
# Emscripten's tools run on node; a node from outside Debian needs these.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export NODE_OPTIONS=${NODE_OPTIONS:---no-experimental-fetch}

# --- sources ---------------------------------------------------------------
packages=(icu libpng1.6 zlib libsndfile)
fetch_sources() {
  local src=$cache/src missing=() p
  for p in "${packages[@]}"; do
    [ -n "$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$p-*" 2>/dev/null)" ] || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  mkdir -p "$src" "$cache/apt/lists/partial" "$cache/apt/archives/partial"
  local uri suite
  uri=$(grep -h -m1 -E '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1 | awk '{print $2}' || true)
  if [ -z "$uri" ]; then
    uri=$(grep -h -m1 -E '^deb ' /etc/apt/sources.list 2>/dev/null | awk '{for(i=2;i<=NF;i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}' || true)
  fi
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  [ -n "$uri" ] || { echo "web: no Debian mirror found in the apt sources" >&2; exit 1; }
  # A private sources list: the system's own stays as it is.
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite main" > "$cache/apt/sources.list"
  local apt_opts=(-o "Dir::Etc::SourceList=$cache/apt/sources.list" -o "Dir::Etc::SourceParts=/nonexistent"
    -o "Dir::State::Lists=$cache/apt/lists" -o "Dir::Cache::Archives=$cache/apt/archives"
    -o "APT::Sandbox::User=root")
  echo "web: fetching ${missing[*]} sources from $uri ($suite)"
  apt-get "${apt_opts[@]}" update -qq
  (cd "$src" && apt-get "${apt_opts[@]}" source -qq "${missing[@]}" >/dev/null)
}

source_dir() { find "$cache/src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -1; }

build_zlib() {
  [ -f "$prefix/lib/libz.a" ] && return
  local s; s=$(source_dir zlib)
  echo "web: zlib from $s"
  rm -rf "$cache/zlib-build" && cp -r "$s" "$cache/zlib-build"
  (cd "$cache/zlib-build" && CFLAGS="-O2" emconfigure ./configure --static --prefix="$prefix" >/dev/null &&
    emmake make -j"$jobs" libz.a >/dev/null && emmake make install >/dev/null)
}

build_libpng() {
  [ -f "$prefix/lib/libpng16.a" ] && return
  local s; s=$(source_dir libpng1.6)
  echo "web: libpng from $s"
  rm -rf "$cache/png-build"
  emcmake cmake -S "$s" -B "$cache/png-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" -DM_LIBRARY= >/dev/null
  cmake --build "$cache/png-build" -j "$jobs" >/dev/null
  cmake --install "$cache/png-build" >/dev/null
}

# Coded WAVE data (ADPCM, GSM, G.711) decodes as on the desktop; the
# compressed file formats that need more libraries are left out.
build_sndfile() {
  [ -f "$prefix/lib/libsndfile.a" ] && return
  local s; s=$(source_dir libsndfile)
  echo "web: libsndfile from $s"
  rm -rf "$cache/sndfile-build"
  emcmake cmake -S "$s" -B "$cache/sndfile-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_TESTING=OFF -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DENABLE_CPACK=OFF \
    -DINSTALL_MANPAGES=OFF -DBUILD_REGTEST=OFF >/dev/null
  cmake --build "$cache/sndfile-build" -j "$jobs" >/dev/null
  cmake --install "$cache/sndfile-build" >/dev/null
}

build_icu() {
  [ -f "$prefix/lib/libicuuc.a" ] && return
  local s; s=$(source_dir icu)/source
  echo "web: ICU from $s (host tools first)"
  local host=$cache/icu-host cross=$cache/icu-wasm
  if [ ! -f "$host/.built" ]; then
    rm -rf "$host" && mkdir -p "$host"
    (cd "$host" && "$s/configure" --disable-tests --disable-samples --disable-extras >/dev/null &&
      make -j"$jobs" >/dev/null && touch .built)
  fi
  rm -rf "$cross" && mkdir -p "$cross"
  # ICU's configure knows no emscripten system: it configures as for this
  # machine, with emcc as the compiler and the host build's tools.
  (cd "$cross" && CFLAGS="-O2" CXXFLAGS="-O2" emconfigure "$s/configure" \
      --with-cross-build="$host" --enable-static --disable-shared --disable-tests --disable-samples \
      --disable-extras --disable-tools --disable-icuio --disable-layoutex --with-data-packaging=archive \
      --prefix="$prefix" >/dev/null &&
    emmake make -j"$jobs" >/dev/null && emmake make install >/dev/null)
}

# ICU's data, cut to what the runtime uses: the windows-125x converters and
# the aliases, collation for root and the languages of the language table
# (keyTypeData.res too: collators do not open without it).
trim_icu_data() {
  local out=$cache/icu-data
  [ -f "$out/.trimmed" ] && return
  local full; full=$(find "$(source_dir icu)/source/data/in" -maxdepth 1 -name 'icudt*l.dat' | head -1)
  local name; name=$(basename "$full")
  rm -rf "$out" && mkdir -p "$out/tmp"
  icupkg -l "$full" > "$out/all.txt"
  local langs="bg cs da de el en es fi fr hu is it nl nb no pl pt ro ru hr sk sq sv tr"
  {
    grep -E '^(cnvalias\.icu|root\.res|res_index\.res|pool\.res|keyTypeData\.res|likelySubtags\.res)$' "$out/all.txt"
    grep -E '^ibm-(534[6-9]|535[0-4]|944[7-9])_' "$out/all.txt"
    grep -E '^coll/(ucadata\.icu|root\.res|res_index\.res)$' "$out/all.txt"
    for l in $langs; do grep -E "^coll/$l\.res\$" "$out/all.txt" || true; done
  } | sort -u > "$out/keep.txt"
  grep -v -x -F -f "$out/keep.txt" "$out/all.txt" > "$out/drop.txt"
  cp "$full" "$out/tmp/$name"
  icupkg -r "$out/drop.txt" "$out/tmp/$name" "$out/$name"
  rm -rf "$out/tmp"
  touch "$out/.trimmed"
  echo "web: ICU data cut to $(du -k "$out/$name" | cut -f1) KB"
}

fetch_sources
trim_icu_data
build_zlib
build_libpng
build_icu
build_sndfile
echo "web: libraries ready in $prefix"

# --- the runtime -------------------------------------------------------------
emcmake cmake -S "$root" -B "$build_dir" -G Ninja -DKOLVO_WEB=ON -DKOLVO_WERROR=ON \
  -DCMAKE_BUILD_TYPE=Release -DKOLVO_WEB_PREFIX="$prefix" -DKOLVO_WEB_ICU_DATA="$cache/icu-data" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" >/dev/null
cmake --build "$build_dir" -j "$jobs"
echo "web: runtime built in $build_dir"

if $run_tests; then
  node "$build_dir/memory_check.js"
  WEB_TEST_DIR="$build_dir/programs" KOLVO_WEB_JS="$build_dir/kolvo.js" bash tests/web/run_programs.sh
  WEB_TEST_DIR="$build_dir/browser" KOLVO_WEB_RUNTIME="$build_dir/kolvo-web.html" bash tests/web/browser_demo.sh
fi
