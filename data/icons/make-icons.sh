#!/bin/sh
# Makes the PNGs of the program's icon in this folder (ImageMagick): 16 and 32 pixels are the
# pictures of data/pictures/program.ico as they are, the larger sizes are drawn anew from the same
# four triangles (wegnetz-generator.svg), so that they stay sharp.
set -eu
cd "$(dirname "$0")"
convert=/usr/bin/convert   # ImageMagick itself, not a stand-in earlier on the path
ico=../pictures/program.ico
$convert "${ico}[2]" -strip PNG32:wegnetz-generator-16.png
$convert "${ico}[1]" -strip PNG32:wegnetz-generator-32.png
for size in 48 64 128 256; do
    m=$((size / 2))
    $convert -size "${size}x${size}" xc:'#0f75b5' \
        -fill '#0040c0' -draw "polygon 0,0 $size,0 $m,$m" \
        -fill '#00c0e0' -draw "polygon $size,0 $size,$size $m,$m" \
        -fill '#002080' -draw "polygon $size,$size 0,$size $m,$m" \
        -fill '#40e0ff' -draw "polygon 0,$size 0,0 $m,$m" \
        -strip PNG32:"wegnetz-generator-$size.png"
done
