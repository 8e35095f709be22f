#!/bin/sh
# Re-creates every rendered picture, glyph and icon in this folder from
# the sources beside it. Safe to run again and again: the same sources give
# the same files.
#
# Needs: rsvg-convert (librsvg2-bin), ImageMagick 6 (imagemagick), python3.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
cd "$here"

# The Debian ImageMagick by its full path: a different 'convert' earlier on
# PATH must not decide how the JPEGs come out.
convert=${CONVERT:-/usr/bin/convert}

for tool in rsvg-convert "$convert" python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "render.sh: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name, width, height: the exact sizes the window lays the pictures out for; a name
# ending in @2x is the same picture for screens of twice the density, drawn from the
# same source (the pictures shown at their natural size need one).
while read -r name width height; do
  rsvg-convert --width "$width" --height "$height" --background-color white \
    --output "$work/$name.png" "${name%@2x}.svg"
  # Baseline (not progressive) JFIF, no metadata, so the file depends on the
  # pixels alone; the geometry check guards against a renderer that rounds.
  "$convert" "$work/$name.png" -background white -alpha remove -alpha off \
    -strip -interlace none -quality 90 -sampling-factor 1x1,1x1,1x1 \
    "JPEG:$name.jpg"
  size=$("$convert" "$name.jpg" -format '%wx%h' info:)
  [ "$size" = "${width}x${height}" ] || { echo "render.sh: $name.jpg is $size" >&2; exit 1; }
done <<'SIZES'
pen 501 55
face 40 40
pen@2x 1002 110
face@2x 80 80
lab 258 193
gifts 615 798
SIZES

python3 glyphs.py glyphs.txt .

# The icon of menus and software centres at every size of the hicolor theme, drawn from
# icon.svg (which is also installed as the scalable one); the window keeps icon.png.
mkdir -p icons
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --output "icons/${size}x${size}.png" icon.svg
done
