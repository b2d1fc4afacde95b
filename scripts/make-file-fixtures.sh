#!/usr/bin/env bash
# Makes the small file fixtures of the tests (ui/test/fixtures/files) and the local service's GIFs
# (service/fixtures/gifs) with Debian's imagemagick, webp and exiftool. The outputs are committed; run it again
# only to change them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
files="$root/ui/test/fixtures/files"
gifs="$root/service/fixtures/gifs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$files" "$gifs"
export SOURCE_DATE_EPOCH=0

# A 60 × 40 landscape picture, stored sideways with EXIF orientation 6 (shown rotated 90° clockwise, so portrait):
# the left half red and the right half blue as stored; shown upright, red is on top.
convert -size 30x40 xc:'#ff0000' -size 30x40 xc:'#0000ff' +append -strip "$work/sideways.jpg"
exiftool -q -overwrite_original -Orientation=6 -n "$work/sideways.jpg"
cp "$work/sideways.jpg" "$files/rotated.jpg"

# A fully transparent 32 × 32 PNG with a half-opaque black square in its middle.
convert -size 32x32 xc:none -fill '#00000080' -draw 'rectangle 8,8 23,23' -strip "PNG32:$files/transparent.png"

# 9000 × 100: beyond the 8192 px side limit.
convert -size 9000x100 xc:'#336699' -strip "PNG24:$files/wide.png"

# A 16 × 16 JPEG whose frame header lies past the first 256 KiB: five 60,000-byte comment segments before it.
convert -size 16x16 xc:'#808080' -strip "$work/small.jpg"
python3 - "$work/small.jpg" "$files/late-frame.jpg" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
comment = b"\xff\xfe" + (60002).to_bytes(2, "big") + b"x" * 60000
open(sys.argv[2], "wb").write(data[:2] + comment * 5 + data[2:])
PY

# An animated WebP with EXIF and XMP chunks (and their VP8X flags).
convert -size 20x10 xc:'#ff0000' "$work/red.png"
convert -size 20x10 xc:'#00ff00' "$work/green.png"
img2webp -loop 0 -lossless -d 100 "$work/red.png" "$work/green.png" -o "$work/anim.webp" 2>/dev/null
printf 'Exif\0\0MM\0*\0\0\0\x08\0\0' > "$work/exif.bin"
printf '<x:xmpmeta xmlns:x="adobe:ns:meta/"></x:xmpmeta>' > "$work/xmp.xml"
webpmux -set exif "$work/exif.bin" "$work/anim.webp" -o "$work/anim-exif.webp" >/dev/null
webpmux -set xmp "$work/xmp.xml" "$work/anim-exif.webp" -o "$files/exif-xmp.webp" >/dev/null

# A one-page PDF and a ZIP of one text file.
python3 - "$files/document.pdf" "$files/archive.zip" <<'PY'
import sys, zipfile
objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"]
pdf, offsets = b"%PDF-1.4\n", []
for number, body in enumerate(objects, 1):
    offsets.append(len(pdf))
    pdf += b"%d 0 obj\n%s\nendobj\n" % (number, body)
xref = len(pdf)
pdf += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
pdf += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
pdf += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open(sys.argv[1], "wb").write(pdf)
with zipfile.ZipFile(sys.argv[2], "w") as archive:
    archive.writestr(zipfile.ZipInfo("note.txt", (1980, 1, 1, 0, 0, 0)), "a note\n")
PY

# The local service's GIFs: animated WebPs of a few sizes, each as "<id>.webp" and "<id>.preview.webp".
gif() { # id width height colour colour
  convert -size "$2x$3" "xc:$4" "$work/a.png"
  convert -size "$2x$3" "xc:$5" "$work/b.png"
  img2webp -loop 0 -lossy -q 50 -d 200 "$work/a.png" "$work/b.png" -o "$gifs/$1.webp" 2>/dev/null
  convert -size "$(($2 / 2))x$(($3 / 2))" "xc:$4" "$work/a.png"
  convert -size "$(($2 / 2))x$(($3 / 2))" "xc:$5" "$work/b.png"
  img2webp -loop 0 -lossy -q 30 -d 200 "$work/a.png" "$work/b.png" -o "$gifs/$1.preview.webp" 2>/dev/null
}
gif cat-wave 120 90 '#f4a261' '#e76f51'
gif cat-sleep 100 100 '#2a9d8f' '#264653'
gif dog-run 160 90 '#e9c46a' '#f4a261'
gif dog-jump 90 120 '#8ecae6' '#219ebc'
gif party-cat 120 120 '#ffb703' '#fb8500'
gif thumbs-up 100 80 '#90be6d' '#43aa8b'
