#!/bin/sh
# Makes the PNGs of the program's icon in this folder (ImageMagick) and the icon of both Windows
# programs, data/pictures/program.ico: 16 and 32 pixels are the pictures first drawn for the
# program, kept as they are; the larger sizes are drawn anew from the same four triangles
# (wegnetz-generator.svg), so that they stay sharp. program.ico holds 16, 32, 48 and 256 pixels:
# Explorer's large icons and tiles take 48 and 256, and scale a 32-pixel picture blurred.
set -eu
cd "$(dirname "$0")"
convert=/usr/bin/convert   # ImageMagick itself, not a stand-in earlier on the path
identify=/usr/bin/identify
ico=../pictures/program.ico
# The small pictures by their size, wherever they stand in the icon (a rerun finds them again).
frame() {
    $identify -format '%p %wx%h\n' "$ico" | awk -v size="$1" '$2 == size { print $1; exit }'
}
small16=$(frame 16x16)
small32=$(frame 32x32)
[ -n "$small16" ] && [ -n "$small32" ] || { echo "make-icons: $ico lacks 16 or 32 pixels" >&2; exit 1; }
$convert "${ico}[$small16]" -strip PNG32:wegnetz-generator-16.png
$convert "${ico}[$small32]" -strip PNG32:wegnetz-generator-32.png
for size in 48 64 128 256; do
    m=$((size / 2))
    $convert -size "${size}x${size}" xc:'#0f75b5' \
        -fill '#0040c0' -draw "polygon 0,0 $size,0 $m,$m" \
        -fill '#00c0e0' -draw "polygon $size,0 $size,$size $m,$m" \
        -fill '#002080' -draw "polygon $size,$size 0,$size $m,$m" \
        -fill '#40e0ff' -draw "polygon 0,$size 0,0 $m,$m" \
        -strip PNG32:"wegnetz-generator-$size.png"
done
# The 256-pixel picture is stored as PNG inside the icon, as Windows Vista and later read it
# (icoutils' icotool; ImageMagick would store it uncompressed, a quarter megabyte in each .exe).
icotool=/usr/bin/icotool
[ -x "$icotool" ] || { echo "make-icons: icotool is missing (apt-get install icoutils)" >&2; exit 1; }
$icotool -c -o "$ico.new" wegnetz-generator-16.png wegnetz-generator-32.png \
    wegnetz-generator-48.png -r wegnetz-generator-256.png
mv "$ico.new" "$ico"
