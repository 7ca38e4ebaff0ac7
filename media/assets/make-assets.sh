#!/bin/sh
# Makes every built-in asset of Tessaroo and the application icon from scratch.
#
# Needs (Debian): imagemagick libjpeg-turbo-progs python3 fonts-dejavu-core fonts-dejavu-extra
#   apt-get install imagemagick libjpeg-turbo-progs python3 fonts-dejavu-core fonts-dejavu-extra
#
# Writes, in media/assets/:
#   builtin.jpg  400 x 300 progressive JPEG: pebbles under water, the name, how to start
#   logo.jpg     92 x 100 baseline JPEG: the maker's monogram
#   donate.jpg   107 x 61 baseline JPEG: the donation button
#   builtin-2x.jpg, logo-2x.jpg, donate-2x.jpg  the same three drawn at twice
#                the size (800 x 600, 184 x 200, 214 x 122), for screens above scale 1
#   move.wav     the move click, 16-bit PCM mono 44,100 Hz
# and in packaging/: icons/tessaroo.ico, icons/hicolor/NxN/apps/tessaroo.png.
# The output is the same on every run; commit it beside this script.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
fonts=/usr/share/fonts/truetype/dejavu
sans_bold=$fonts/DejaVuSans-Bold.ttf
sans=$fonts/DejaVuSans.ttf
serif_bold=$fonts/DejaVuSerif-Bold.ttf
sans_bold_oblique=$fonts/DejaVuSans-BoldOblique.ttf

for tool in convert cjpeg python3; do
    command -v "$tool" >/dev/null || { echo "make-assets.sh: $tool is missing" >&2; exit 1; }
done
for font in "$sans_bold" "$sans" "$serif_bold" "$sans_bold_oblique"; do
    [ -f "$font" ] || { echo "make-assets.sh: $font is missing (fonts-dejavu-core, fonts-dejavu-extra)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ImageMagick writes plain PPM; cjpeg makes the JPEGs so that their structure
# (JFIF, 4:2:0, baseline or progressive) is exactly what we ask for.
to_jpeg() {  # to_jpeg INPUT.ppm OUTPUT.jpg QUALITY [cjpeg options...]
    input=$1 output=$2 quality=$3
    shift 3
    cjpeg -quality "$quality" -sample 2x2,1x1,1x1 -optimize "$@" -outfile "$output" "$input"
}

# Each picture is drawn at a scale s: 1 for the pictures above, 2 for those at
# twice the size, drawn afresh rather than enlarged so that a screen at scale 2
# shows sharp lettering and lines. Every number is written at scale 1 and given
# to one of these: a length (a size, an offset, a radius, a font size) is s
# times as long; a pixel x becomes the pixels s x ... s x + s - 1, so a filled
# shape's corners x1, x2 become s x1 and s x2 + s - 1; a point u between pixels
# (a stroke's path, a circle's centre) becomes s u + (s - 1) / 2.
len() {  # len N: a length at the scale
    echo $(($1 * s))
}
size() {  # size W H: a picture's size, WxH
    echo "$(len "$1")x$(len "$2")"
}
at() {  # at X Y: an offset for -annotate or -geometry, +X+Y
    echo "+$(len "$1")+$(len "$2")"
}
corners() {  # corners X1 Y1 X2 Y2 RX RY: a filled shape's corners, and its radii if given
    echo "$(len "$1"),$(len "$2") $(($3 * s + s - 1)),$(($4 * s + s - 1))${5:+ $(len "$5"),$(len "$6")}"
}
points() {  # points U V ...: points between pixels, as pairs U,V
    awk -v s="$s" 'BEGIN {
        for (i = 1; i < ARGC; i += 2)
            printf "%s%s,%s", (i > 1 ? " " : ""), ARGV[i] * s + (s - 1) / 2, ARGV[i + 1] * s + (s - 1) / 2
        print ""
    }' "$@"
}

# The built-in picture: pebbles, the name across the top, a white panel that
# says who made it and what to do.
# The text lines keep clear of rows 198-199, which the tiles leave out.
draw_builtin() {  # draw_builtin OUTPUT.ppm
    python3 "$here/pebbles.py" 400 300 "$work/pebbles.ppm" "$s"
    convert "$work/pebbles.ppm" \
        \( -size "$(size 400 300)" xc:none -font "$sans_bold" -pointsize "$(len 62)" -gravity north \
           -fill 'rgba(0,0,0,0.6)' -annotate "$(at 3 21)" 'Tessaroo' -blur "0x$(len 3)" \) -composite \
        -font "$sans_bold" -pointsize "$(len 62)" -gravity north -fill white -annotate "$(at 0 17)" 'Tessaroo' \
        -gravity northwest \
        \( -size "$(size 400 300)" xc:none -fill 'rgba(0,0,0,0.45)' \
           -draw "roundrectangle $(corners 43 177 363 273 10 10)" -blur "0x$(len 3)" \) -composite \
        -fill white -draw "roundrectangle $(corners 40 174 360 270 10 10)" \
        -gravity north -fill black -pointsize "$(len 13)" \
        -font "$sans" -annotate "$(at 0 182)" 'This is another freeware program by' \
        -font "$sans_bold" -annotate "$(at 0 198)" 'www.corvenna.example' \
        -font "$sans" -annotate "$(at 0 228)" 'Click anywhere on this picture to load' \
        -annotate "$(at 0 245)" 'your own picture and solve the puzzle!' \
        -depth 8 "$1"
}

# The logo: the monogram CV in black serif capitals inside a thin black frame.
# The frame is 2 pixels wide so that it stays black through the JPEG's smoothing.
draw_logo() {  # draw_logo OUTPUT.ppm
    convert -size "$(size 92 100)" xc:white \
        -fill black -draw "rectangle $(corners 4 4 87 95)" -fill white -draw "rectangle $(corners 6 6 85 93)" \
        -fill black -font "$serif_bold" -pointsize "$(len 46)" -gravity center \
        -annotate "$(at 0 1)" 'CV' \
        -depth 8 "$1"
}

# The donate picture: a rounded yellow-orange button above four card marks.
draw_donate() {  # draw_donate OUTPUT.ppm
    convert -size "$(size 107 61)" xc:white \
        \( -size "$(size 95 28)" gradient:'#ffdf70-#f39c12' \
           \( -size "$(size 95 28)" xc:black -fill white -draw "roundrectangle $(corners 0 0 94 27 13 13)" \) \
           -alpha off -compose CopyOpacity -composite \) \
        -geometry "$(at 6 4)" -compose over -composite \
        -fill none -stroke '#c47a10' -strokewidth "$(len 1)" \
        -draw "roundrectangle $(points 6.5 4.5 100.5 31.5) $(len 13),$(len 13)" \
        -stroke none -fill '#1b2a5e' -font "$sans_bold_oblique" -pointsize "$(len 14)" -gravity north \
        -annotate "$(at 0 9)" 'Donate' \
        -gravity northwest \
        -fill '#1f3f8f' -draw "roundrectangle $(corners 8 41 28 54 2 2)" \
        -fill '#f0c419' -draw "rectangle $(corners 8 49 28 50)" \
        -fill white -stroke '#9aa0a8' -draw "roundrectangle $(points 32.5 41.5 52.5 54.5) $(len 2),$(len 2)" -stroke none \
        -fill '#2a7fc0' -draw "circle $(points 39.5 48 39.5 44)" \
        -fill '#39a96b' -draw "circle $(points 45.5 48 45.5 44)" \
        -fill '#2c8c5e' -draw "roundrectangle $(corners 56 41 76 54 2 2)" \
        -fill '#e8c35a' -draw "roundrectangle $(corners 59 44 64 48 1 1)" \
        -fill white -stroke '#9aa0a8' -draw "roundrectangle $(points 80.5 41.5 100.5 54.5) $(len 2),$(len 2)" -stroke none \
        -fill '#c0392b' -draw "rectangle $(corners 81 45 100 48)" \
        -depth 8 "$1"
}

for s in 1 2; do
    suffix=
    [ "$s" = 1 ] || suffix=-${s}x
    draw_builtin "$work/builtin.ppm"
    to_jpeg "$work/builtin.ppm" "$here/builtin$suffix.jpg" 88 -progressive
    draw_logo "$work/logo.ppm"
    to_jpeg "$work/logo.ppm" "$here/logo$suffix.jpg" 90
    draw_donate "$work/donate.ppm"
    to_jpeg "$work/donate.ppm" "$here/donate$suffix.jpg" 90
done

# The click.
python3 "$here/click_wav.py" "$here/move.wav"

# The application icon, and the same drawing at the desktops' sizes.
python3 "$here/board_icon.py" "$root/packaging/icons/tessaroo.ico" "$root/packaging/icons/hicolor"

ls -l "$here/builtin.jpg" "$here/logo.jpg" "$here/donate.jpg" "$here/move.wav" \
    "$here/builtin-2x.jpg" "$here/logo-2x.jpg" "$here/donate-2x.jpg" \
    "$root/packaging/icons/tessaroo.ico"
