#!/usr/bin/python3
"""Checks a font subset against its full font with fontTools, as an independent reader.

    check_font_subset.py FULL SUBSET FACE CHARACTERS

FACE is the face number of FULL that SUBSET was cut from, or "all" when SUBSET holds every face
of a collection; CHARACTERS is the UTF-8 text the subset was asked to hold. Prints one line for
each fault found and exits 1 when there was any.
"""
import io
import sys

from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.ttLib import TTCollection, TTFont

full_path, subset_path, face_arg, text = sys.argv[1:5]
faults = []


def fault(message):
    faults.append(message)


def faces_of(path, checksums):
    """The faces of the file; with checksums, a table whose checksum is wrong is an error."""
    data = open(path, "rb").read()
    check = 2 if checksums else 0
    if data[:4] == b"ttcf":
        return TTCollection(io.BytesIO(data), checkChecksums=check).fonts, True
    return [TTFont(io.BytesIO(data), checkChecksums=check)], False


def kerning(font):
    """Pair adjustments of the font's format 1 pair positioning, by glyph names."""
    pairs = {}
    if "GPOS" not in font:
        return pairs
    for lookup in font["GPOS"].table.LookupList.Lookup:
        if lookup.LookupType != 2:
            continue
        for sub in lookup.SubTable:
            if sub.Format != 1:
                continue
            for first, pair_set in zip(sub.Coverage.glyphs, sub.PairSet):
                for record in pair_set.PairValueRecord:
                    value = record.Value1
                    pairs.setdefault((first, record.SecondGlyph),
                                     getattr(value, "XAdvance", 0) if value else 0)
    return pairs


def outline(font, glyph):
    pen = DecomposingRecordingPen(font.getGlyphSet())
    font.getGlyphSet()[glyph].draw(pen)
    return pen.value


# The shipped font file has a head checksum of its own making; the subset must be exact.
full_faces, _ = faces_of(full_path, False)
try:
    subset_faces, subset_is_collection = faces_of(subset_path, True)
except Exception as error:  # a table fontTools cannot read, a wrong checksum
    print(f"fontTools cannot read the subset: {error!r}")
    sys.exit(1)

if face_arg == "all":
    pairs = list(zip(full_faces, subset_faces))
    if len(subset_faces) != len(full_faces):
        fault(f"the subset has {len(subset_faces)} faces, the full font {len(full_faces)}")
else:
    pairs = [(full_faces[int(face_arg)], subset_faces[0])]
    if subset_is_collection:
        fault("a single face was asked for, and a collection was written")

wanted = set(ord(c) for c in text)
for number, (full, subset) in enumerate(pairs):
    where = f"face {number}"
    for tag in ("cmap", "glyf", "loca", "hmtx", "hhea", "maxp", "head", "OS/2", "name", "post"):
        if tag not in subset:
            fault(f"{where}: the {tag} table is missing")
    full_cmap, subset_cmap = full.getBestCmap(), subset.getBestCmap()
    expected = {c for c in wanted if c in full_cmap and full_cmap[c] != ".notdef"}
    if set(subset_cmap) != expected:
        fault(f"{where}: the subset maps {sorted(set(subset_cmap) ^ expected)} wrongly")
    for tables in (subset["cmap"].tables,):
        for sub in tables:
            if sub.format == 4 and any(c > 0xFFFF for c in sub.cmap):
                fault(f"{where}: format 4 holds characters past U+FFFF")
    for c in sorted(expected & set(subset_cmap)):
        a, b = subset_cmap[c], full_cmap[c]
        if outline(subset, a) != outline(full, b):
            fault(f"{where}: U+{c:04X} has another outline")
        if subset["hmtx"][a] != full["hmtx"][b]:
            fault(f"{where}: U+{c:04X} has other metrics {subset['hmtx'][a]} != {full['hmtx'][b]}")
        sg, fg = subset["glyf"][a], full["glyf"][b]
        if sg.numberOfContours > 0 and sg.program.getBytecode() != fg.program.getBytecode():
            fault(f"{where}: U+{c:04X} lost its instructions")
    # Kerning of every pair of kept characters.
    full_kerning, subset_kerning = kerning(full), kerning(subset)
    kept = sorted(expected)
    for first in kept:
        for second in kept:
            a = subset_kerning.get((subset_cmap[first], subset_cmap[second]), 0)
            b = full_kerning.get((full_cmap[first], full_cmap[second]), 0)
            if a != b:
                fault(f"{where}: kerning of U+{first:04X} U+{second:04X} is {a}, not {b}")
    # Names, hinting programs and the face's metrics as in the full font.
    if sorted((n.nameID, n.platformID, n.platEncID, n.langID, n.toUnicode()) for n in subset["name"].names) != \
            sorted((n.nameID, n.platformID, n.platEncID, n.langID, n.toUnicode()) for n in full["name"].names):
        fault(f"{where}: the names differ")
    for tag in ("fpgm", "prep", "cvt ", "gasp"):
        if tag in full and (tag not in subset or subset[tag].compile(subset) != full[tag].compile(full)):
            fault(f"{where}: the {tag} table differs")
    for field in ("ascent", "descent", "lineGap", "caretSlopeRise", "caretSlopeRun"):
        if getattr(subset["hhea"], field) != getattr(full["hhea"], field):
            fault(f"{where}: hhea.{field} differs")
    for field in ("unitsPerEm", "flags", "macStyle", "lowestRecPPEM"):
        if getattr(subset["head"], field) != getattr(full["head"], field):
            fault(f"{where}: head.{field} differs")
    # The figures fontTools computes from the kept glyphs.
    head_box = [getattr(subset["head"], k) for k in ("xMin", "yMin", "xMax", "yMax")]
    maxp = {k: getattr(subset["maxp"], k) for k in ("numGlyphs", "maxPoints", "maxContours",
            "maxCompositePoints", "maxCompositeContours", "maxComponentElements", "maxComponentDepth")}
    hhea = {k: getattr(subset["hhea"], k) for k in ("advanceWidthMax", "minLeftSideBearing",
            "minRightSideBearing", "xMaxExtent", "numberOfHMetrics")}
    subset["maxp"].recalc(subset)
    subset["hhea"].recalc(subset)
    if head_box != [getattr(subset["head"], k) for k in ("xMin", "yMin", "xMax", "yMax")]:
        fault(f"{where}: head's bounding box is not that of the kept glyphs")
    for name, table in (("maxp", maxp), ("hhea", hhea)):
        for key, value in table.items():
            if key != "numberOfHMetrics" and getattr(subset[name], key) != value:
                fault(f"{where}: {name}.{key} is {value}, the kept glyphs give {getattr(subset[name], key)}")
    os2 = subset["OS/2"]
    if expected and (os2.usFirstCharIndex, os2.usLastCharIndex) != (min(min(expected), 0xFFFF), min(max(expected), 0xFFFF)):
        fault(f"{where}: OS/2 first and last characters are {os2.usFirstCharIndex}, {os2.usLastCharIndex}")
    # Every table decompiles and compiles again (last: compiling may rewrite glyphs in place).
    for tag in subset.keys():
        if tag != "GlyphOrder":
            subset[tag].compile(subset)
    # Composite glyphs come with their components.
    order = set(subset.getGlyphOrder())
    for name in subset.getGlyphOrder():
        glyph = subset["glyf"][name]
        if glyph.isComposite():
            for component in glyph.components:
                if component.glyphName not in order:
                    fault(f"{where}: {name} lacks its component {component.glyphName}")

for line in faults:
    print(line)
sys.exit(1 if faults else 0)
