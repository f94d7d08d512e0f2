#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

// A subsetter for TrueType fonts: it makes, from a font file and a set of characters, a much
// smaller font file that draws those characters exactly as the full one does. The launcher's
// first paint needs a few dozen of the font's 49 000 glyphs, and a system that registers a font
// file reads and scans all of it; the launcher rewrites the subset when the editor saves a new
// title, on machines that have no font tools, so the subsetter is part of the program.
//
// Input: the bytes of a TrueType font (an "sfnt" with glyf outlines, tag 0x00010000 or "true")
// or of a TrueType collection ("ttcf", as wqy-microhei.ttc), and characters as Unicode code
// points. Output: the bytes of a font of the same kind: a single font from a single font or from
// one face of a collection; a collection with the same faces, in the same order, from a
// collection. The output is written for the font loaders of Linux (FreeType, fontconfig) and
// Windows (AddFontResourceExW, which takes both kinds).
//
// What a face of the output holds:
// - the glyphs the face's Unicode cmap maps the characters to, the components of composite
//   glyphs (to any depth) and glyph 0 (.notdef), numbered anew in their old order; characters the
//   face does not map are left out, so a subset never claims to draw what the full font cannot;
// - cmap: a format 4 subtable (platform 0 encoding 3, and 3/1) for the characters below U+10000,
//   and a format 12 one (0/4 and 3/10) when there are characters above;
// - glyf and loca with each glyph's bytes and instructions unchanged but for the glyph numbers
//   of composite glyphs; loca short when the glyphs fit in 128 KiB, long otherwise;
// - hmtx with each kept glyph's advance and side bearing (trailing equal advances shared);
//   hhea with that count and its advance, bearing and extent figures taken over the kept glyphs;
// - maxp with the glyph count and the point, contour and component figures of the kept glyphs
//   (the hinting figures, which describe the font's programs, as they were);
// - head with the bounding box of the kept glyphs, the loca format and the file's checksum;
// - OS/2 with its first and last character taken over the kept characters (its Unicode and code
//   page ranges and its metrics describe the face and stay as they were, so systems that choose a
//   font by its code pages see the same face);
// - name unchanged (family and style names, so the subset registers under the family the full
//   font has), post as version 3 (no glyph names), and cvt, fpgm, prep and gasp unchanged, so
//   the hinted outlines are the same pixels;
// - GPOS with its scripts and features, and its pair-positioning lookups (kerning) cut to the
//   pairs of kept glyphs; a lookup of another kind keeps its place with no subtables.
// Tables no first paint needs (GSUB, GDEF, vertical metrics, bitmaps, a font editor's
// timestamps) are left out. In a collection, tables that come out byte for byte the same in two
// faces (glyf, loca, hmtx where the faces shared them) are stored once.
//
// Every function throws FontFileError (with a sentence saying what is wrong) for bytes that are
// not such a font, for a table that ends outside the file, for outlines in another format (CFF),
// for a collection of more than 64 faces or a face of more than 256 tables (no font has as many;
// a file that claims them would cost memory beyond any font's), or for a face number past the
// last.
struct FontFileError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The number of faces in the file: 1 for a single font, the collection's count otherwise.
std::size_t fontFaceCount(std::string_view file);

// The characters that face `face` maps to a glyph other than .notdef, in ascending order.
std::u32string fontCharacters(std::string_view file, std::size_t face);

// Whether every face of the file maps every one of `characters` to a glyph other than .notdef.
bool fontCovers(std::string_view file, std::u32string_view characters);

// The subset of every face of the file (a collection stays a collection), holding `characters`.
std::string subsetFont(std::string_view file, std::u32string_view characters);

// The subset of one face as a single font, holding `characters`.
std::string subsetFontFace(std::string_view file, std::size_t face, std::u32string_view characters);

// The code points of a UTF-16 text; an unpaired surrogate stands for itself.
std::u32string codePointsOf(std::u16string_view text);
