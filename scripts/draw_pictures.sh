#!/usr/bin/env bash
# Draws the program's icons and pictures into app/resources with
# ImageMagick. They are kept in the repository; run this again only to
# change them.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/app/resources"
cd "$out"

teal='#1f6f78'; navy='#22395e'; gold='#e8b33a'; red='#b8412f'; paper='#fbfaf5'; grey='#5b6470'

# An icon is drawn at 64x64 and written at 16, 32 and 48 pixels.
icon() {
    local name=$1; shift
    convert -size 64x64 xc:none -strokewidth 3 "$@" -define icon:auto-resize=48,32,16 "$name"
}
picture() {   # a 24-bit BMP on a light background, as reports and windows read it
    local name=$1 size=$2; shift 2
    convert -size "$size" xc:"$paper" -strokewidth 3 "$@" -type TrueColor BMP3:"$name"
}

# Open a register: an open folder.
icon BIGOPN.ICO -fill "$gold" -stroke '#8a6414' -draw "polygon 4,16 24,16 30,22 58,22 58,54 4,54" \
    -fill '#f6d27a' -draw "polygon 12,30 62,30 54,54 4,54"
# Assets: a desk screen on its stand.
icon ASSET.ICO -fill "$navy" -stroke "$navy" -draw "roundrectangle 6,8 58,44 4,4" \
    -fill '#9fd3da' -draw "rectangle 11,13 53,39" -fill "$grey" -stroke "$grey" \
    -draw "rectangle 28,44 36,52" -draw "rectangle 16,52 48,56"
# Sell or scrap: a price tag.
icon SALES.ICO -fill "$red" -stroke '#6e2114' -draw "polygon 6,30 30,6 58,6 58,34 34,58" \
    -fill white -draw "circle 46,18 50,18"
# Transfer: two arrows passing.
icon TRANSFER.ICO -fill "$teal" -stroke "$teal" -draw "polygon 6,20 40,20 40,10 58,24 40,38 40,28 6,28" \
    -fill "$gold" -stroke '#8a6414' -draw "polygon 58,44 24,44 24,34 6,48 24,62 24,52 58,52"
# Insert and delete a list entry: a green plus and a red minus.
icon Add.ico -fill '#3b8a3e' -stroke '#25602a' -draw "polygon 24,6 40,6 40,24 58,24 58,40 40,40 40,58 24,58 24,40 6,40 6,24 24,24"
icon Remove.ico -fill "$red" -stroke '#6e2114' -draw "rectangle 6,24 58,40"
# Summary report: a page of lines with a total.
icon SUMMARY.ICO -fill white -stroke "$grey" -draw "rectangle 12,4 52,60" -stroke "$navy" \
    -draw "line 18,14 46,14" -draw "line 18,24 46,24" -draw "line 18,34 46,34" \
    -strokewidth 5 -draw "line 18,48 46,48"
# Depreciation reports: falling bars.
icon DEPR.ICO -fill "$teal" -stroke "$teal" -draw "rectangle 6,10 18,58" -draw "rectangle 24,24 36,58" \
    -draw "rectangle 42,40 54,58" -stroke "$red" -draw "line 8,6 58,44"
# Change the defaults: a pencil.
icon CHANGE.ICO -fill "$gold" -stroke '#8a6414' -draw "polygon 12,44 44,12 54,22 22,54" \
    -fill "$red" -draw "polygon 44,12 50,6 60,16 54,22" -fill "$grey" -draw "polygon 12,44 22,54 6,60"
# The company: a building.
icon Company.ico -fill "$navy" -stroke "$navy" -draw "rectangle 12,6 52,60" -fill '#9fd3da' -stroke none \
    -draw "rectangle 18,12 26,20" -draw "rectangle 38,12 46,20" -draw "rectangle 18,28 26,36" \
    -draw "rectangle 38,28 46,36" -fill "$gold" -draw "rectangle 27,44 37,60"
# From the Internet: a globe.
icon Globe.ico -fill '#9fd3da' -stroke "$navy" -draw "circle 32,32 32,4" -fill none \
    -draw "ellipse 32,32 12,28 0,360" -draw "line 4,32 60,32" -draw "line 9,18 55,18" -draw "line 9,46 55,46"
# From this computer: a screen.
icon Display.ico -fill "$grey" -stroke "$grey" -draw "roundrectangle 4,8 60,46 4,4" -fill '#cfe8eb' \
    -draw "rectangle 9,13 55,41" -fill "$grey" -draw "rectangle 26,46 38,56" -draw "rectangle 16,56 48,60"
# The program: a T on a rounded square.
icon TARVEL.ICO -fill "$teal" -stroke "$teal" -draw "roundrectangle 2,2 62,62 12,12" -fill white -stroke white \
    -draw "rectangle 14,12 50,22" -draw "rectangle 27,12 37,54"

# The program's mark: the same T, as a picture for windows, the toolbar and
# report headings.
mark=(-fill "$teal" -stroke "$teal" -draw "roundrectangle 4,4 59,59 10,10" -fill white -stroke white
      -draw "rectangle 15,14 49,23" -draw "rectangle 27,14 37,52")
picture TRV.BMP 64x64 "${mark[@]}"
picture LOGO.BMP 64x64 "${mark[@]}"
picture TARVEL.BMP 64x64 "${mark[@]}" -resize 32x32
# A report page, a printer and a worried face for the wizards' warnings.
picture PAGE1.BMP 64x64 -fill white -stroke "$grey" -draw "polygon 12,4 42,4 52,14 52,60 12,60" \
    -stroke "$navy" -draw "line 18,22 46,22" -draw "line 18,32 46,32" -draw "line 18,42 40,42"
picture PRTREPRT.BMP 64x64 -fill white -stroke "$grey" -draw "rectangle 18,4 46,26" -fill "$grey" \
    -draw "roundrectangle 4,24 60,48 4,4" -fill white -draw "rectangle 16,40 48,60" -stroke "$navy" \
    -draw "line 22,48 42,48" -draw "line 22,54 42,54" -fill "$gold" -stroke "$gold" -draw "circle 52,32 54,32"
convert -size 64x64 xc:none -strokewidth 3 -fill "$gold" -stroke '#8a6414' -draw "circle 32,32 32,3" \
    -fill "$navy" -stroke "$navy" -draw "circle 22,26 24,26" -draw "circle 42,26 44,26" \
    -fill none -draw "arc 18,40 46,60 200,340" -draw "line 15,17 26,13" -draw "line 49,17 38,13" -strip WORRIED.png
# The toolbar strip shown in the About window.
picture toolbar3.bmp 96x32 -fill "$teal" -stroke none -draw "rectangle 0,0 95,31" -fill white \
    -draw "rectangle 8,8 24,24" -draw "rectangle 32,8 48,24" -draw "rectangle 56,8 72,24" -draw "rectangle 80,8 88,24"
# The security windows' logo: a padlock.
icon GarDix2.Ico -fill none -stroke "$grey" -strokewidth 6 -draw "arc 18,6 46,38 180,360" \
    -draw "line 18,22 18,30" -draw "line 46,22 46,30" -strokewidth 3 -fill "$gold" -stroke '#8a6414' \
    -draw "roundrectangle 10,28 54,60 5,5" -fill "$navy" -stroke "$navy" -draw "circle 32,42 32,38" \
    -draw "rectangle 30,42 34,52"
# The tick of a chosen list row.
icon SmallTik.Ico -fill none -stroke '#1d7a2e' -strokewidth 9 -draw "polyline 10,34 26,50 54,16"
# The date buttons' calendar: a page with its binding rings and a red top.
icon CALENDAR.ICO -fill white -stroke "$grey" -draw "rectangle 6,10 58,58" -fill "$red" -stroke "$red" \
    -draw "rectangle 6,10 58,22" -fill "$grey" -stroke "$grey" -draw "rectangle 18,4 22,16" -draw "rectangle 42,4 46,16" \
    -fill "$navy" -stroke none -draw "rectangle 13,28 21,35" -draw "rectangle 28,28 36,35" -draw "rectangle 43,28 51,35" \
    -draw "rectangle 13,42 21,49" -draw "rectangle 28,42 36,49" -draw "rectangle 43,42 51,49"
