/*
 * Cuts a TrueType font or collection down to the glyphs that a given set of characters needs and
 * writes a new font file. The input is split into faces made of checked byte views; cmap turns
 * characters into glyphs, composite glyphs pull in their components, and the kept glyphs are
 * renumbered without gaps. Tables that depend on glyph numbers are rebuilt or left out, and
 * writeFont then lays out the result and computes its checksums. The views point into the caller's
 * bytes, which must outlive the faces made from them.
 */
#include "FontSubset.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

// --- Reading big-endian numbers, every read checked against the end of its view -------------

[[noreturn]] void damaged(const std::string& what)
{
    throw FontFileError("The font file is damaged: " + what + ".");
}

// A view of a table or of the whole file; every read past its end is an error of the file.
class Bytes
{
public:
    Bytes() = default;
    explicit Bytes(std::string_view bytes) : data(bytes) {}

    std::size_t size() const { return data.size(); }
    std::string_view view() const { return data; }

    std::uint8_t u8(std::size_t at) const
    {
        need(at, 1);
        return static_cast<std::uint8_t>(data[at]);
    }
    std::uint16_t u16(std::size_t at) const
    {
        need(at, 2);
        return static_cast<std::uint16_t>(u8(at) << 8 | u8(at + 1));
    }
    std::int16_t s16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(std::size_t at) const
    {
        return static_cast<std::uint32_t>(u16(at)) << 16 | u16(at + 2);
    }
    Bytes sub(std::size_t at, std::size_t length) const
    {
        need(at, length);
        return Bytes(data.substr(at, length));
    }
    Bytes from(std::size_t at) const
    {
        // A length of zero lets a view start exactly at the end of the data; it is then empty, and
        // the first read from it raises the error.
        need(at, 0);
        return Bytes(data.substr(at));
    }

private:
    void need(std::size_t at, std::size_t length) const
    {
        // The subtraction runs only once `at` is known to lie inside, so a huge offset or length
        // cannot wrap around the way at + length could.
        if (at > data.size() || length > data.size() - at)
            damaged("a table ends outside the file");
    }

    // Not owned: the view refers to the bytes handed to the constructor.
    std::string_view data;
};

// --- Writing -------------------------------------------------------------------------------

void put16(std::string& out, unsigned value)
{
    // Only the low 16 bits are written. Negative numbers are therefore cast to uint16_t by the
    // callers and come out in two's complement.
    out += static_cast<char>(value >> 8 & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

void put32(std::string& out, std::uint32_t value)
{
    put16(out, value >> 16);
    put16(out, value & 0xFFFF);
}

// Overwrites two bytes that the string already has. The position is not checked here, so the field
// must have been written or reserved before.
void set16(std::string& out, std::size_t at, unsigned value)
{
    out[at] = static_cast<char>(value >> 8 & 0xFF);
    out[at + 1] = static_cast<char>(value & 0xFF);
}

void set32(std::string& out, std::size_t at, std::uint32_t value)
{
    set16(out, at, value >> 16);
    set16(out, at + 2, value & 0xFFFF);
}

// Alignment is counted from the start of the string, which is the start of the font in writeFont
// and of the glyf table in subsetGlyphs.
void padTo4(std::string& out)
{
    while (out.size() % 4 != 0)
        out += '\0';
}

// The sum of the big-endian 32-bit words of the bytes, the last one padded with zeros.
std::uint32_t checksum(std::string_view bytes)
{
    // The unsigned sum wraps modulo 2^32, as the font format defines it. The bytes 01 02 03 04 05
    // give 0x01020304 + 0x05000000 = 0x06020304.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k)
            word = word << 8 | (i + k < bytes.size() ? static_cast<std::uint8_t>(bytes[i + k]) : 0);
        sum += word;
    }
    return sum;
}

// The largest power of two not above n, and its exponent (for the binary-search fields).
struct SearchFields
{
    unsigned range, selector, shift;
};
// For 10 tables of 16 bytes the loop stops at power 8 and exponent 3, which gives range 128,
// selector 3 and shift 160 - 128 = 32. The count must be at least 1; the closing cmap segment and
// the required tables see to that.
SearchFields searchFields(unsigned count, unsigned unit)
{
    unsigned power = 1, exponent = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++exponent;
    }
    return {power * unit, exponent, count * unit - power * unit};
}

// --- The faces of a file --------------------------------------------------------------------

using Tag = std::uint32_t;
// Packs four letters in the order they stand in the file, so a tag read with u32 compares
// directly: "head" becomes 0x68656164. The array length of 5 admits only four letters and the
// closing zero, hence the trailing space in "cvt ".
constexpr Tag tag(const char (&name)[5])
{
    return static_cast<Tag>(static_cast<std::uint8_t>(name[0])) << 24 |
           static_cast<Tag>(static_cast<std::uint8_t>(name[1])) << 16 |
           static_cast<Tag>(static_cast<std::uint8_t>(name[2])) << 8 |
           static_cast<std::uint8_t>(name[3]);
}

// One font of the file, as views of its tables by tag. Both maps are filled from the same
// directory records and so have the same keys.
struct Face
{
    std::map<Tag, Bytes> tables;
    std::map<Tag, std::uint32_t> offsets; // where each table lies in the file, to tell shared ones

    // For tables the subset cannot do without: a missing one raises an error, and `name` serves
    // only its message.
    Bytes table(Tag which, const char* name) const
    {
        const auto found = tables.find(which);
        if (found == tables.end())
            damaged(std::string("its ") + name + " table is missing");
        return found->second;
    }
    std::optional<Bytes> optionalTable(Tag which) const
    {
        const auto found = tables.find(which);
        return found == tables.end() ? std::nullopt : std::optional<Bytes>(found->second);
    }
};

// Far more faces than a TrueType collection holds (the launcher's font has 2, the largest
// collections a few dozen) and far more tables than a face holds (about 20 to 40). Each face
// costs a parse of its outlines' offsets (up to 256 KiB), so a small file whose header names
// 100 000 faces over one table directory would otherwise take gigabytes; such a file is no font.
constexpr std::uint32_t mostFaces = 64;
constexpr unsigned mostTables = 256;

// Reads the table directory at `at`: 12 bytes of header, then 16 bytes for each table with its
// tag, checksum, offset and length. Offsets count from the start of the whole file, also inside a
// collection, which is why the whole file is passed in.
Face faceAt(Bytes file, std::size_t at)
{
    const std::uint32_t version = file.u32(at);
    if (version == tag("OTTO"))
        throw FontFileError("The font file holds CFF outlines; only TrueType outlines can be cut.");
    if (version != 0x00010000 && version != tag("true"))
        throw FontFileError("The file is not a TrueType font.");
    Face face;
    const unsigned count = file.u16(at + 4);
    if (count > mostTables)
        damaged("a face names more tables than a font has");
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t record = at + 12 + 16 * i;
        const Tag name = file.u32(record);
        const std::uint32_t offset = file.u32(record + 8), length = file.u32(record + 12);
        // A table that reaches past the end of the file raises an error here, before anything
        // reads from it. A tag listed twice keeps its last record.
        face.tables[name] = file.sub(offset, length);
        face.offsets[name] = offset;
    }
    return face;
}

bool isCollection(Bytes file)
{
    return file.size() >= 4 && file.u32(0) == tag("ttcf");
}

std::vector<Face> facesOf(std::string_view bytes)
{
    const Bytes file(bytes);
    if (file.size() < 12)
        throw FontFileError("The file is not a TrueType font.");
    std::vector<Face> faces;
    if (isCollection(file)) {
        const std::uint32_t count = file.u32(8);
        // Dividing the space that is there avoids multiplying an unchecked count by 4. A file of
        // 20 bytes has room for (20 - 12) / 4 = 2 face offsets.
        if (count == 0 || count > (file.size() - 12) / 4)
            damaged("its collection header names more faces than it holds");
        if (count > mostFaces)
            damaged("its collection header names more faces than a font has");
        for (std::uint32_t i = 0; i < count; ++i)
            faces.push_back(faceAt(file, file.u32(12 + 4 * i)));
    } else {
        faces.push_back(faceAt(file, 0));
    }
    return faces;
}

// --- cmap: characters to glyphs -------------------------------------------------------------

// The best Unicode subtable of a cmap: format 12 (full Unicode) before format 4 (BMP).
Bytes unicodeSubtable(Bytes cmap)
{
    std::optional<Bytes> best;
    int bestRank = 0;
    const unsigned count = cmap.u16(2);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned platform = cmap.u16(4 + 8 * i), encoding = cmap.u16(6 + 8 * i);
        // The view runs from the subtable's start to the end of cmap, not just over the subtable's
        // own length.
        const Bytes subtable = cmap.from(cmap.u32(8 + 8 * i));
        const unsigned format = subtable.u16(0);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!unicode)
            continue;
        const int rank = format == 12 ? 2 : format == 4 ? 1 : 0;
        // The comparison is strict, so formats of rank 0 are passed over and, among subtables of
        // equal rank, the first one stays.
        if (rank > bestRank) {
            best = subtable;
            bestRank = rank;
        }
    }
    if (!best)
        damaged("its cmap has no Unicode subtable");
    return *best;
}

// Every character the subtable maps to a glyph other than 0, with that glyph.
std::map<char32_t, std::uint16_t> characterMap(Bytes subtable)
{
    std::map<char32_t, std::uint16_t> map;
    if (subtable.u16(0) == 12) {
        const std::uint32_t groups = subtable.u32(12);
        std::uint32_t next = 0; // groups come in order and do not overlap
        for (std::uint32_t i = 0; i < groups; ++i) {
            const std::size_t at = 16 + 12 * static_cast<std::size_t>(i);
            const std::uint32_t first = subtable.u32(at), last = subtable.u32(at + 4);
            const std::uint32_t glyph = subtable.u32(at + 8);
            // This check also bounds the work: groups that do not overlap cover at most 0x110000
            // characters together, whatever the header claims.
            if (first < next || last < first || last > 0x10FFFF)
                damaged("its cmap holds a group of characters out of order");
            next = last + 1;
            // Glyph 0 stands for a missing character, and a number above 0xFFFF cannot name a
            // TrueType glyph, so neither enters the map.
            for (std::uint32_t c = first; c <= last; ++c)
                if (glyph + (c - first) != 0 && glyph + (c - first) <= 0xFFFF)
                    map[c] = static_cast<std::uint16_t>(glyph + (c - first));
        }
        return map;
    }
    // The field holds twice the number of segments. The arrays follow one another, with two
    // padding bytes after the end codes: 3 segments put ends at 14, starts at 22, deltas at 28 and
    // rangeOffsets at 34.
    const unsigned segments = subtable.u16(6) / 2;
    const std::size_t ends = 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                      rangeOffsets = deltas + 2 * segments;
    unsigned next = 0; // segments come in order and do not overlap
    for (unsigned s = 0; s < segments; ++s) {
        const unsigned end = subtable.u16(ends + 2 * s), start = subtable.u16(starts + 2 * s);
        if (start < next || end < start)
            damaged("its cmap holds a segment of characters out of order");
        next = end + 1;
        const unsigned delta = subtable.u16(deltas + 2 * s);
        const unsigned rangeOffset = subtable.u16(rangeOffsets + 2 * s);
        // U+FFFF belongs to the closing segment and is no character. The counter is wider than 16
        // bits, so it can pass 0xFFFF and end the loop.
        for (unsigned c = start; c <= end && c != 0xFFFF; ++c) {
            unsigned glyph;
            if (rangeOffset == 0) {
                // Adding modulo 65536 lets the delta act as a negative number: character 0x41 with
                // delta 0xFFE0 gives 0x10021, which is cut to glyph 0x21.
                glyph = (c + delta) & 0xFFFF;
            } else {
                // A range offset counts from its own place in the array. With rangeOffsets at 34,
                // segment 1 has its entry at 36; an offset of 4 leads to 40, and the character
                // start + 2 is read at 44.
                const std::size_t at = rangeOffsets + 2 * s + rangeOffset + 2 * (c - start);
                glyph = subtable.u16(at);
                // A stored 0 means no glyph and must stay 0, so the delta is added to other values
                // only.
                if (glyph != 0)
                    glyph = (glyph + delta) & 0xFFFF;
            }
            if (glyph != 0)
                map[c] = static_cast<std::uint16_t>(glyph);
        }
    }
    return map;
}

std::map<char32_t, std::uint16_t> characterMap(const Face& face)
{
    return characterMap(unicodeSubtable(face.table(tag("cmap"), "cmap")));
}

// --- glyf: outlines and their components -----------------------------------------------------

struct Outlines
{
    Bytes glyf;
    std::vector<std::uint32_t> offsets; // numGlyphs + 1 entries

    // The last offset only marks where the last glyph ends, so there is one glyph fewer than
    // offsets.
    unsigned count() const { return static_cast<unsigned>(offsets.size() - 1); }
    Bytes glyph(unsigned id) const
    {
        if (id >= count())
            damaged("a glyph number lies past the last glyph");
        if (offsets[id + 1] < offsets[id])
            damaged("its loca table is out of order");
        // Two equal offsets give an empty view: a glyph without an outline, such as a space.
        return glyf.sub(offsets[id], offsets[id + 1] - offsets[id]);
    }
};

Outlines outlinesOf(const Face& face)
{
    const Bytes head = face.table(tag("head"), "head");
    const Bytes maxp = face.table(tag("maxp"), "maxp");
    // Asked before table() is called, so that a font without these outlines gets a message of its
    // own instead of being reported as damaged.
    if (face.tables.count(tag("glyf")) == 0)
        throw FontFileError("The font file holds no TrueType outlines (no glyf table).");
    Outlines outlines{face.table(tag("glyf"), "glyf"), {}};
    const Bytes loca = face.table(tag("loca"), "loca");
    const unsigned glyphs = maxp.u16(4);
    const bool longOffsets = head.s16(50) != 0;
    // Short entries hold half the byte position, so 50 means byte 100. The loop takes one entry
    // more than there are glyphs, because a glyph's length is the distance to the next entry.
    for (unsigned i = 0; i <= glyphs; ++i)
        outlines.offsets.push_back(longOffsets ? loca.u32(4 * i) : 2u * loca.u16(2 * i));
    return outlines;
}

// Composite glyph flags.
constexpr unsigned argsAreWords = 0x0001, haveScale = 0x0008, moreComponents = 0x0020,
                   haveXYScale = 0x0040, haveTwoByTwo = 0x0080;

// The byte positions (within the glyph) of the glyph numbers of a composite glyph's components.
std::vector<std::size_t> componentPositions(Bytes glyph)
{
    std::vector<std::size_t> positions;
    std::size_t at = 10;
    unsigned flags;
    // Each round moves on by at least 6 bytes, so a glyph whose last component lacks its end mark
    // runs into the end of the view and raises an error instead of looping on.
    do {
        flags = glyph.u16(at);
        positions.push_back(at + 2);
        // Flags and glyph number take 4 bytes, the arguments 4 or 2, then comes an optional
        // transformation. A first component at 10 with word arguments and a single scale puts the
        // next one at 10 + 4 + 4 + 2 = 20.
        at += 4 + ((flags & argsAreWords) ? 4 : 2);
        if (flags & haveScale)
            at += 2;
        else if (flags & haveXYScale)
            at += 4;
        else if (flags & haveTwoByTwo)
            at += 8;
    } while (flags & moreComponents);
    return positions;
}

bool isComposite(Bytes glyph)
{
    // A negative contour count marks a composite glyph. The size is tested first because an empty
    // glyph has no count to read.
    return glyph.size() >= 10 && glyph.s16(0) < 0;
}

// Adds the glyph and, for a composite glyph, its components to the set.
void addWithComponents(const Outlines& outlines, unsigned id, std::set<unsigned>& kept,
                       int depth = 0)
{
    // A glyph already in the set ends the walk at the insert below, so this limit bounds how long
    // a chain of nested composites, and with it the recursion, can get.
    if (depth > 64)
        damaged("its composite glyphs refer to each other in a circle");
    const Bytes glyph = outlines.glyph(id);
    // Components of a glyph already in the set were added when it came in, or are being added
    // further up, so shared components are walked once.
    if (!kept.insert(id).second || !isComposite(glyph))
        return;
    for (const std::size_t at : componentPositions(glyph))
        addWithComponents(outlines, glyph.u16(at), kept, depth + 1);
}

// --- One face of the subset -----------------------------------------------------------------

// The glyphs kept, in their old order: newId -> oldId, and back.
struct GlyphMap
{
    // Indexed by the new number; newOf is its exact inverse.
    std::vector<unsigned> oldOf;
    std::map<unsigned, unsigned> newOf;

    std::optional<unsigned> find(unsigned old) const
    {
        const auto found = newOf.find(old);
        return found == newOf.end() ? std::nullopt : std::optional<unsigned>(found->second);
    }
};

GlyphMap glyphMapOf(const std::set<unsigned>& kept)
{
    GlyphMap map;
    // The set runs in ascending order: {0, 5, 9} gives 0 -> 0, 5 -> 1, 9 -> 2. Keeping that order
    // means that lists sorted by glyph number, such as GPOS coverage and pair records, are still
    // sorted after renumbering.
    for (const unsigned old : kept) {
        map.newOf[old] = static_cast<unsigned>(map.oldOf.size());
        map.oldOf.push_back(old);
    }
    return map;
}

// Measures taken over the kept glyphs for head and maxp. Until anyBox is set the four box values
// are only placeholders; the first outline replaces them, so that their zeros do not widen the
// box.
struct GlyphFigures
{
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool anyBox = false;
    unsigned maxPoints = 0, maxContours = 0, maxCompositePoints = 0, maxCompositeContours = 0,
             maxComponentElements = 0, maxComponentDepth = 0;
};

struct PointsAndContours
{
    unsigned points = 0, contours = 0;
    unsigned depth = 0; // levels of composite glyphs: 1 for one made of simple glyphs only
};

// The points and contours of composite glyphs, all components added up, and how deep they nest;
// each glyph counted once, however many glyphs use it.
class CompositeCounts
{
public:
    explicit CompositeCounts(const Outlines& outlines) : outlines(outlines) {}

    PointsAndContours of(unsigned id, unsigned level = 0)
    {
        // A finished glyph is answered from here, which keeps components shared by many composites
        // from being counted again and again.
        if (const auto found = known.find(id); found != known.end())
            return found->second;
        // `counting` holds the composites on the way from the first call down to this one, so
        // meeting one of them again means a circle. The level limits the recursion as well.
        if (level > 64 || !counting.insert(id).second)
            damaged("its composite glyphs refer to each other in a circle");
        const Bytes glyph = outlines.glyph(id);
        PointsAndContours total{0, 0, 1};
        for (const std::size_t at : componentPositions(glyph)) {
            const unsigned componentId = glyph.u16(at);
            const Bytes component = outlines.glyph(componentId);
            if (component.size() < 10 || component.s16(0) == 0)
                continue;
            if (component.s16(0) > 0) {
                const unsigned contours = static_cast<unsigned>(component.s16(0));
                total.contours += contours;
                // The contours' end points start at byte 10, two bytes each, and hold the index of
                // each contour's last point. End points 3 and 7 therefore mean 7 + 1 = 8 points.
                total.points += component.u16(10 + 2 * (contours - 1)) + 1u;
            } else {
                const PointsAndContours inner = of(componentId, level + 1);
                total.points += inner.points;
                total.contours += inner.contours;
                // The deepest branch counts: a composite that uses a composite of simple glyphs
                // gets 1 + 1 = 2.
                total.depth = std::max(total.depth, inner.depth + 1);
            }
        }
        // The glyph leaves the current path but stays in `known`, so using it again elsewhere is
        // not taken for a circle.
        counting.erase(id);
        return known[id] = total;
    }

private:
    // Held by reference: the outlines must outlive this object.
    const Outlines& outlines;
    std::map<unsigned, PointsAndContours> known;
    std::set<unsigned> counting;
};

struct Glyphs
{
    std::string glyf, loca;
    bool longLoca = false;
    GlyphFigures figures;
};

// Copies the kept glyphs in their new order and builds the matching loca. Outline data stays as it
// is; only the component numbers inside composite glyphs change.
Glyphs subsetGlyphs(const Outlines& outlines, const GlyphMap& map)
{
    Glyphs out;
    CompositeCounts composites(outlines);
    std::vector<std::uint32_t> offsets;
    for (const unsigned old : map.oldOf) {
        // Noted before the glyph is looked at, so an empty glyph shares its offset with the one
        // after it and comes out with length 0.
        offsets.push_back(static_cast<std::uint32_t>(out.glyf.size()));
        const Bytes glyph = outlines.glyph(old);
        if (glyph.size() == 0)
            continue;
        if (glyph.size() < 10)
            damaged("a glyph is shorter than its header");
        std::string bytes(glyph.view());
        const int contours = glyph.s16(0);
        GlyphFigures& f = out.figures;
        if (contours != 0) {
            const int xMin = glyph.s16(2), yMin = glyph.s16(4), xMax = glyph.s16(6),
                      yMax = glyph.s16(8);
            if (!f.anyBox) {
                f.xMin = xMin, f.yMin = yMin, f.xMax = xMax, f.yMax = yMax;
                f.anyBox = true;
            }
            f.xMin = std::min(f.xMin, xMin), f.yMin = std::min(f.yMin, yMin);
            f.xMax = std::max(f.xMax, xMax), f.yMax = std::max(f.yMax, yMax);
        }
        if (contours > 0) {
            f.maxContours = std::max(f.maxContours, static_cast<unsigned>(contours));
            f.maxPoints = std::max(f.maxPoints, glyph.u16(10 + 2 * (contours - 1)) + 1u);
        } else if (contours < 0) {
            const std::vector<std::size_t> positions = componentPositions(glyph);
            // The component numbers are replaced in place, as old and new ones both take 16 bits.
            // at() finds each of them because addWithComponents kept the components along with the
            // glyph.
            for (const std::size_t at : positions)
                set16(bytes, at, map.newOf.at(glyph.u16(at)));
            // Asked with the old number, since the counts are taken from the original outlines.
            const PointsAndContours counts = composites.of(old);
            f.maxCompositePoints = std::max(f.maxCompositePoints, counts.points);
            f.maxCompositeContours = std::max(f.maxCompositeContours, counts.contours);
            f.maxComponentDepth = std::max(f.maxComponentDepth, counts.depth);
            f.maxComponentElements =
                std::max(f.maxComponentElements, static_cast<unsigned>(positions.size()));
        }
        out.glyf += bytes;
        // Padding also keeps the offsets even, which short loca entries need because they store
        // half of each.
        padTo4(out.glyf);
    }
    offsets.push_back(static_cast<std::uint32_t>(out.glyf.size()));
    // A short entry reaches at most 2 * 0xFFFF = 0x1FFFE, so from 0x20000 bytes on the entries
    // take 4 bytes. The head table has to announce the same choice.
    out.longLoca = out.glyf.size() >= 0x20000;
    for (const std::uint32_t offset : offsets) {
        if (out.longLoca)
            put32(out.loca, offset);
        else
            put16(out.loca, offset / 2);
    }
    return out;
}

struct Metrics
{
    std::string hmtx;
    unsigned longMetrics = 0, advanceWidthMax = 0;
    int minLeftSideBearing = 0, minRightSideBearing = 0, xMaxExtent = 0;
};

// Rebuilds hmtx for the kept glyphs and gathers the extremes that hhea states. Only the first
// glyphs of hmtx have an advance of their own; the rest share the last advance and store just a
// left side bearing.
Metrics subsetMetrics(const Face& face, const Outlines& outlines, const GlyphMap& map)
{
    const Bytes hhea = face.table(tag("hhea"), "hhea");
    const Bytes hmtx = face.table(tag("hmtx"), "hmtx");
    const unsigned oldLong = hhea.u16(34);
    // A count of zero would make oldLong - 1 below wrap around.
    if (oldLong == 0)
        damaged("its hhea table counts no metrics");
    std::vector<std::pair<unsigned, int>> metrics; // advance, left side bearing
    for (const unsigned old : map.oldOf) {
        // With oldLong 3, glyph 5 takes the advance of glyph 2 at byte 8 and its bearing at 4 * 3
        // + 2 * (5 - 3) = 16.
        const unsigned advance = hmtx.u16(4 * std::min(old, oldLong - 1));
        const int bearing =
            old < oldLong ? hmtx.s16(4 * old + 2) : hmtx.s16(4 * oldLong + 2 * (old - oldLong));
        metrics.emplace_back(advance, bearing);
    }
    Metrics out;
    out.longMetrics = static_cast<unsigned>(metrics.size());
    // Equal advances at the end are stored once. For 500, 600, 600, 600 the count drops from 4 to
    // 2: two full entries, then two bare bearings, 12 bytes in all. At least one full entry
    // remains.
    while (out.longMetrics > 1 &&
           metrics[out.longMetrics - 1].first == metrics[out.longMetrics - 2].first)
        --out.longMetrics;
    bool anyOutline = false;
    for (std::size_t i = 0; i < metrics.size(); ++i) {
        const auto [advance, bearing] = metrics[i];
        if (i < out.longMetrics)
            put16(out.hmtx, advance);
        put16(out.hmtx, static_cast<std::uint16_t>(bearing));
        out.advanceWidthMax = std::max(out.advanceWidthMax, advance);
        const Bytes glyph = outlines.glyph(map.oldOf[i]);
        // A glyph without an outline counts towards the widest advance, but its bearings would
        // distort the extremes below.
        if (glyph.size() < 10 || glyph.s16(0) == 0)
            continue;
        const int width = glyph.s16(6) - glyph.s16(2);
        // An advance of 600 with bearing 50 and a box 500 wide leaves 50 on the right and an
        // extent of 550.
        const int rightBearing = static_cast<int>(advance) - bearing - width;
        const int extent = bearing + width;
        if (!anyOutline) {
            out.minLeftSideBearing = bearing, out.minRightSideBearing = rightBearing,
            out.xMaxExtent = extent;
            anyOutline = true;
        }
        out.minLeftSideBearing = std::min(out.minLeftSideBearing, bearing);
        out.minRightSideBearing = std::min(out.minRightSideBearing, rightBearing);
        out.xMaxExtent = std::max(out.xMaxExtent, extent);
    }
    return out;
}

// A cmap with format 4 for the characters below U+10000 and format 12 for all, when needed.
std::string subsetCmap(const std::map<char32_t, unsigned>& characters)
{
    std::vector<std::pair<char32_t, unsigned>> bmp, all(characters.begin(), characters.end());
    for (const auto& entry : characters)
        if (entry.first < 0xFFFF)
            bmp.push_back(entry);

    // Format 4: one segment for each run of characters whose glyphs run alongside, then the
    // closing segment at U+FFFF.
    struct Segment
    {
        unsigned start, end, delta;
    };
    std::vector<Segment> segments;
    for (const auto& [c, glyph] : bmp) {
        // A run goes on while both the character and its glyph rise by one. Characters 0x41 and
        // 0x42 with glyphs 1 and 2 share delta 0xFFC0 and one segment; if 0x43 has glyph 5, it
        // starts another.
        if (!segments.empty() && segments.back().end + 1 == c &&
            ((c + segments.back().delta) & 0xFFFF) == glyph)
            segments.back().end = c;
        else
            segments.push_back(
                {static_cast<unsigned>(c), static_cast<unsigned>(c), (glyph - c) & 0xFFFF});
    }
    // Delta 1 turns 0xFFFF into glyph 0, so the closing segment maps nothing. It also keeps the
    // segment count above zero when no character is left.
    segments.push_back({0xFFFF, 0xFFFF, 1});
    std::string format4;
    const unsigned count = static_cast<unsigned>(segments.size());
    const SearchFields search = searchFields(count, 2);
    put16(format4, 4);
    put16(format4, 0); // length, set below
    put16(format4, 0); // language
    put16(format4, count * 2);
    put16(format4, search.range);
    put16(format4, search.selector);
    put16(format4, search.shift);
    for (const Segment& s : segments)
        put16(format4, s.end);
    // The two padding bytes between end codes and start codes, which characterMap steps over when
    // it reads this format.
    put16(format4, 0);
    for (const Segment& s : segments)
        put16(format4, s.start);
    for (const Segment& s : segments)
        put16(format4, s.delta);
    // Range offsets of zero: each glyph follows from its delta alone, so no glyph array comes
    // after them.
    for (std::size_t i = 0; i < segments.size(); ++i)
        put16(format4, 0);
    // The length field has 16 bits and the subtable takes 16 + 8 bytes for each segment, so 8189
    // segments still fit and 8190 do not.
    if (format4.size() > 0xFFFF)
        throw FontFileError("Too many characters for one font subset.");
    set16(format4, 2, static_cast<unsigned>(format4.size()));

    // The entries come from a map sorted by character, so the last one is the highest.
    const bool beyondBmp = !all.empty() && all.back().first > 0xFFFF;
    std::string format12;
    if (beyondBmp) {
        std::vector<std::array<std::uint32_t, 3>> groups;
        for (const auto& [c, glyph] : all) {
            // A group holds its first character, last character and first glyph. It grows under
            // the same condition as a segment, but stores the glyph itself instead of a delta.
            if (!groups.empty() && groups.back()[1] + 1 == c &&
                groups.back()[2] + (c - groups.back()[0]) == glyph)
                groups.back()[1] = c;
            else
                groups.push_back(
                    {static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(c), glyph});
        }
        put16(format12, 12);
        put16(format12, 0);
        put32(format12, static_cast<std::uint32_t>(16 + 12 * groups.size()));
        put32(format12, 0);
        put32(format12, static_cast<std::uint32_t>(groups.size()));
        for (const auto& group : groups)
            for (const std::uint32_t value : group)
                put32(format12, value);
    }

    std::string cmap;
    const unsigned records = beyondBmp ? 4 : 2;
    // Offsets count from the start of cmap: format 4 begins at 4 + 8 * 2 = 20, or at 36 with four
    // records, and format 12 follows it. Records of both platforms share one copy of each
    // subtable.
    const std::uint32_t first = 4 + 8 * records,
                        second = first + static_cast<std::uint32_t>(format4.size());
    put16(cmap, 0);
    put16(cmap, records);
    // Sorted by platform, then encoding.
    put16(cmap, 0), put16(cmap, 3), put32(cmap, first);
    if (beyondBmp)
        put16(cmap, 0), put16(cmap, 4), put32(cmap, second);
    put16(cmap, 3), put16(cmap, 1), put32(cmap, first);
    if (beyondBmp)
        put16(cmap, 3), put16(cmap, 10), put32(cmap, second);
    cmap += format4;
    cmap += format12;
    return cmap;
}

// The glyphs a coverage table lists, in coverage order.
std::vector<unsigned> coverageGlyphs(Bytes coverage)
{
    std::vector<unsigned> glyphs;
    const unsigned format = coverage.u16(0), count = coverage.u16(2);
    unsigned next = 0; // ranges come in order and do not overlap
    for (unsigned i = 0; i < count; ++i) {
        if (format == 1) {
            glyphs.push_back(coverage.u16(4 + 2 * i));
        } else if (format == 2) {
            const unsigned start = coverage.u16(4 + 6 * i), end = coverage.u16(6 + 6 * i);
            // Ranges that may not overlap list at most 65536 glyphs together, so a small table
            // cannot grow into a huge list.
            if (start < next || end < start)
                damaged("a coverage table of GPOS is out of order");
            next = end + 1;
            for (unsigned g = start; g <= end; ++g)
                glyphs.push_back(g);
        } else {
            damaged("a coverage table of GPOS has an unknown format");
        }
    }
    return glyphs;
}

// A pair-positioning subtable of format 1 (pairs of single glyphs) cut to the kept glyphs;
// nothing when it keeps no pair or holds something this subsetter does not rewrite.
std::optional<std::string> subsetPairPositioning(Bytes subtable, const GlyphMap& map)
{
    if (subtable.u16(0) != 1)
        return std::nullopt;
    const unsigned format1 = subtable.u16(4), format2 = subtable.u16(6);
    // Device tables (bits 0x10 to 0x80) point elsewhere in the subtable; they are not carried.
    if ((format1 | format2) & 0xFFF0)
        return std::nullopt;
    // Each bit set in a value format stands for one 16-bit number in each record. Formats 0x0004
    // and 0 give 2 bytes of values, so a pair record is 4 bytes long with its second glyph.
    const unsigned valueBytes = 2 * (std::popcount(format1) + std::popcount(format2));
    const std::vector<unsigned> firsts = coverageGlyphs(subtable.from(subtable.u16(2)));
    // Pair sets are matched to first glyphs by position alone, so the two counts have to agree.
    if (subtable.u16(8) != firsts.size())
        damaged("a GPOS pair table and its coverage disagree");
    std::vector<unsigned> keptFirsts;
    std::vector<std::string> pairSets;
    for (std::size_t i = 0; i < firsts.size(); ++i) {
        const auto first = map.find(firsts[i]);
        if (!first)
            continue;
        const Bytes set = subtable.from(subtable.u16(10 + 2 * i));
        std::string records;
        unsigned kept = 0;
        for (unsigned k = 0, count = set.u16(0); k < count; ++k) {
            const std::size_t at = 2 + k * (2 + valueBytes);
            const auto second = map.find(set.u16(at));
            if (!second)
                continue;
            // Only the glyph number changes; the adjustment values after it are copied byte for
            // byte.
            put16(records, *second);
            records += set.sub(at + 2, valueBytes).view();
            ++kept;
        }
        // A first glyph without pairs is left out of both lists, which keeps coverage and pair
        // sets in step.
        if (kept == 0)
            continue;
        std::string bytes;
        put16(bytes, kept);
        pairSets.push_back(bytes + records);
        keptFirsts.push_back(*first);
    }
    if (keptFirsts.empty())
        return std::nullopt;
    std::string out;
    // The coverage table is placed right behind the header. Three first glyphs give a header of 16
    // bytes and a coverage of 10, so the first pair set lies at 26.
    const std::size_t header = 10 + 2 * keptFirsts.size();
    std::string coverage;
    put16(coverage, 1);
    put16(coverage, static_cast<unsigned>(keptFirsts.size()));
    for (const unsigned g : keptFirsts)
        put16(coverage, g);
    put16(out, 1);
    put16(out, static_cast<unsigned>(header));
    put16(out, format1);
    put16(out, format2);
    put16(out, static_cast<unsigned>(keptFirsts.size()));
    std::size_t offset = header + coverage.size();
    for (const std::string& set : pairSets) {
        // Pair sets are found through 16-bit offsets; when one does not fit, the whole subtable is
        // given up and lookup() carries on without it.
        if (offset > 0xFFFF)
            return std::nullopt;
        put16(out, static_cast<unsigned>(offset));
        offset += set.size();
    }
    out += coverage;
    for (const std::string& set : pairSets)
        out += set;
    return out;
}

// A list of records (tag and offset to a table) rewritten with tables from `write`.
template <typename Write> std::string recordList(Bytes list, Write write)
{
    // Number and order of the records stay the same, because language systems refer to features by
    // their position in the list.
    const unsigned count = list.u16(0);
    std::vector<std::pair<std::uint32_t, std::string>> entries;
    for (unsigned i = 0; i < count; ++i)
        entries.emplace_back(list.u32(2 + 6 * i), write(list.from(list.u16(6 + 6 * i))));
    std::string out;
    put16(out, count);
    // The tables are written behind all the records, so with 2 records the first one lies at 2 +
    // 12 = 14.
    std::size_t offset = 2 + 6 * count;
    for (const auto& [name, table] : entries) {
        put32(out, name);
        put16(out, static_cast<unsigned>(offset));
        offset += table.size();
    }
    for (const auto& entry : entries)
        out += entry.second;
    // No offset written above exceeds the total size, so this one test covers them all.
    if (out.size() > 0xFFFF)
        damaged("its GPOS script or feature list is too large");
    return out;
}

// Copied unchanged: 6 bytes of header and the feature indexes, which remain valid because
// recordList drops no feature.
std::string langSys(Bytes system)
{
    const unsigned count = system.u16(4);
    return std::string(system.sub(0, 6 + 2 * count).view());
}

// Lays out a script table again with its default language system first and the named ones behind
// it. Offsets count from the start of this table, and a default offset of 0, meaning there is
// none, is kept as 0.
std::string script(Bytes table)
{
    const unsigned defaultOffset = table.u16(0), count = table.u16(2);
    std::vector<std::pair<std::uint32_t, std::string>> systems;
    for (unsigned i = 0; i < count; ++i)
        systems.emplace_back(table.u32(4 + 6 * i), langSys(table.from(table.u16(8 + 6 * i))));
    const std::string defaultSystem =
        defaultOffset ? langSys(table.from(defaultOffset)) : std::string();
    std::string out;
    std::size_t offset = 4 + 6 * count;
    put16(out, defaultOffset ? static_cast<unsigned>(offset) : 0);
    offset += defaultSystem.size();
    put16(out, count);
    for (const auto& [name, system] : systems) {
        put32(out, name);
        put16(out, static_cast<unsigned>(offset));
        offset += system.size();
    }
    out += defaultSystem;
    for (const auto& system : systems)
        out += system.second;
    return out;
}

std::string feature(Bytes table)
{
    // Feature parameters (of stylistic sets and optical sizes) are not carried.
    const unsigned count = table.u16(2);
    std::string out;
    put16(out, 0);
    // Copies the count and the lookup indexes as they are; they stay right because subsetGpos
    // keeps each lookup at its old position.
    out += table.sub(2, 2 + 2 * count).view();
    return out;
}

// Rewrites one lookup with the subtables that could be cut. Lookups of a type other than 2 come
// out without subtables, yet remain in the list, so the indexes that features hold do not shift.
std::string lookup(Bytes table, const GlyphMap& map)
{
    const unsigned type = table.u16(0), flag = table.u16(2), count = table.u16(4);
    std::vector<std::string> subtables;
    if (type == 2)
        for (unsigned i = 0; i < count; ++i)
            if (auto cut = subsetPairPositioning(table.from(table.u16(6 + 2 * i)), map))
                subtables.push_back(std::move(*cut));
    // This flag announces one more 16-bit field behind the subtable offsets. It is read behind the
    // original count of offsets and written behind the new count, which may be smaller.
    const bool markFilter = flag & 0x0010;
    std::string out;
    put16(out, type);
    put16(out, flag);
    put16(out, static_cast<unsigned>(subtables.size()));
    std::size_t offset = 6 + 2 * subtables.size() + (markFilter ? 2 : 0);
    for (const std::string& subtable : subtables) {
        if (offset > 0xFFFF)
            damaged("its GPOS lookups are too large");
        put16(out, static_cast<unsigned>(offset));
        offset += subtable.size();
    }
    if (markFilter)
        put16(out, table.u16(6 + 2 * count));
    for (const std::string& subtable : subtables)
        out += subtable;
    return out;
}

// Rebuilds GPOS from the inside out: scripts, features and lookups are made first, since the
// header's offsets depend on their sizes.
std::string subsetGpos(Bytes gpos, const GlyphMap& map)
{
    const std::string scripts = recordList(gpos.from(gpos.u16(4)), script);
    const std::string features = recordList(gpos.from(gpos.u16(6)), feature);
    const Bytes lookupList = gpos.from(gpos.u16(8));
    const unsigned count = lookupList.u16(0);
    std::vector<std::string> lookups;
    for (unsigned i = 0; i < count; ++i)
        lookups.push_back(lookup(lookupList.from(lookupList.u16(2 + 2 * i)), map));
    std::string list;
    put16(list, count);
    std::size_t offset = 2 + 2 * count;
    for (const std::string& table : lookups) {
        if (offset > 0xFFFF)
            damaged("its GPOS lookups are too large");
        put16(list, static_cast<unsigned>(offset));
        offset += table.size();
    }
    for (const std::string& table : lookups)
        list += table;
    std::string out;
    // Version 1.0 has a header of exactly 10 bytes, so the script list begins at 10 and the other
    // two lists follow it directly.
    put32(out, 0x00010000);
    put16(out, 10);
    put16(out, static_cast<unsigned>(10 + scripts.size()));
    put16(out, static_cast<unsigned>(10 + scripts.size() + features.size()));
    out += scripts;
    out += features;
    out += list;
    return out;
}

// The tables of one face of the subset, head's checksum adjustment still 0.
std::map<Tag, std::string> subsetFaceTables(const Face& face, const Outlines& outlines,
                                            const GlyphMap& map, std::u32string_view characters)
{
    const std::map<char32_t, std::uint16_t> full = characterMap(face);
    // Characters the face lacks are passed over, and repeated ones fall together in the map. at()
    // finds each glyph, because subsetFaces kept the glyphs of the same characters.
    std::map<char32_t, unsigned> kept;
    for (const char32_t c : characters)
        if (const auto found = full.find(c); found != full.end())
            kept[c] = map.newOf.at(found->second);

    std::map<Tag, std::string> tables;
    const Glyphs glyphs = subsetGlyphs(outlines, map);
    const Metrics metrics = subsetMetrics(face, outlines, map);
    tables[tag("glyf")] = glyphs.glyf;
    tables[tag("loca")] = glyphs.loca;
    tables[tag("hmtx")] = metrics.hmtx;
    tables[tag("cmap")] = subsetCmap(kept);

    std::string head(face.table(tag("head"), "head").sub(0, 54).view());
    // The table's checksum is defined with this field at 0, so it has to be cleared before
    // writeFont adds up the bytes.
    set32(head, 8, 0);
    const GlyphFigures& f = glyphs.figures;
    set16(head, 36, static_cast<std::uint16_t>(f.xMin));
    set16(head, 38, static_cast<std::uint16_t>(f.yMin));
    set16(head, 40, static_cast<std::uint16_t>(f.xMax));
    set16(head, 42, static_cast<std::uint16_t>(f.yMax));
    set16(head, 50, glyphs.longLoca ? 1 : 0);
    tables[tag("head")] = head;

    std::string hhea(face.table(tag("hhea"), "hhea").sub(0, 36).view());
    set16(hhea, 10, metrics.advanceWidthMax);
    set16(hhea, 12, static_cast<std::uint16_t>(metrics.minLeftSideBearing));
    set16(hhea, 14, static_cast<std::uint16_t>(metrics.minRightSideBearing));
    set16(hhea, 16, static_cast<std::uint16_t>(metrics.xMaxExtent));
    // Must agree with the hmtx written above: a reader uses this count to find where the bare
    // bearings begin.
    set16(hhea, 34, metrics.longMetrics);
    tables[tag("hhea")] = hhea;

    const Bytes oldMaxp = face.table(tag("maxp"), "maxp");
    // Version 1.0 of maxp has 32 bytes; the shorter form ends after the glyph count. The fields
    // from 14 to 26 describe the hinting programs and stay as they were, since those programs are
    // copied unchanged.
    std::string maxp(oldMaxp.sub(0, oldMaxp.u32(0) == 0x00010000 ? 32 : 6).view());
    set16(maxp, 4, static_cast<unsigned>(map.oldOf.size()));
    if (maxp.size() == 32) {
        set16(maxp, 6, f.maxPoints);
        set16(maxp, 8, f.maxContours);
        set16(maxp, 10, f.maxCompositePoints);
        set16(maxp, 12, f.maxCompositeContours);
        set16(maxp, 28, f.maxComponentElements);
        set16(maxp, 30, f.maxComponentDepth);
    }
    tables[tag("maxp")] = maxp;

    if (const auto os2 = face.optionalTable(tag("OS/2"))) {
        std::string table(os2->view());
        // The first and last character are 16-bit fields at 64 and 66; a character such as U+20000
        // is entered as 0xFFFF. A shorter table, or an empty selection, is copied as it is.
        if (table.size() >= 68 && !kept.empty()) {
            set16(table, 64,
                  static_cast<unsigned>(std::min<char32_t>(kept.begin()->first, 0xFFFF)));
            set16(table, 66,
                  static_cast<unsigned>(std::min<char32_t>(kept.rbegin()->first, 0xFFFF)));
        }
        tables[tag("OS/2")] = table;
    }

    const Bytes post = face.table(tag("post"), "post");
    std::string postTable(post.sub(0, 32).view());
    // Version 3 of post carries no glyph names, so the 32 bytes of header are enough and no name
    // list has to be renumbered.
    set32(postTable, 0, 0x00030000);
    tables[tag("post")] = postTable;

    // These tables hold no glyph numbers and can be copied unchanged. Of the optional tables,
    // those not named in this method are left out of the subset.
    for (const Tag same : {tag("name"), tag("cvt "), tag("fpgm"), tag("prep"), tag("gasp")})
        if (const auto table = face.optionalTable(same))
            tables[same] = std::string(table->view());
    if (const auto gpos = face.optionalTable(tag("GPOS")))
        tables[tag("GPOS")] = subsetGpos(*gpos, map);
    return tables;
}

// Writes faces (each a set of tables) as one font or a collection; a table's bytes that another
// face also has are stored once. Fills in each head's checksum adjustment.
std::string writeFont(const std::vector<std::map<Tag, std::string>>& faces, bool collection)
{
    const std::size_t headerSize = collection ? 12 + 4 * faces.size() : 0;
    std::vector<std::size_t> directoryAt;
    // Room for the directories is counted first, as the tables come after all of them. Two faces
    // with 10 tables each need 20 bytes of header and 172 for each directory, so these start at 20
    // and 192 and the tables at 364.
    std::size_t at = headerSize;
    for (const auto& tables : faces) {
        directoryAt.push_back(at);
        at += 12 + 16 * tables.size();
    }
    std::string out(at, '\0');
    if (collection) {
        set32(out, 0, tag("ttcf"));
        set32(out, 4, 0x00010000);
        set32(out, 8, static_cast<std::uint32_t>(faces.size()));
        for (std::size_t i = 0; i < faces.size(); ++i)
            set32(out, 12 + 4 * i, static_cast<std::uint32_t>(directoryAt[i]));
    }
    std::map<std::string, std::size_t> stored; // bytes -> offset (head is never shared)
    std::vector<std::size_t> headAt;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const auto& tables = faces[i];
        std::size_t d = directoryAt[i];
        const SearchFields search = searchFields(static_cast<unsigned>(tables.size()), 16);
        set32(out, d, 0x00010000);
        set16(out, d + 4, static_cast<unsigned>(tables.size()));
        set16(out, d + 6, search.range);
        set16(out, d + 8, search.selector);
        set16(out, d + 10, search.shift);
        d += 12;
        for (const auto& [name, bytes] : tables) {
            std::size_t offset;
            // head is looked up nowhere and stored nowhere, because each face needs its own
            // adjustment in it. So headAt gets one entry for each face, in the order of the faces.
            const auto found = name == tag("head") ? stored.end() : stored.find(bytes);
            if (found != stored.end()) {
                offset = found->second;
            } else {
                padTo4(out);
                offset = out.size();
                out += bytes;
                if (name != tag("head"))
                    stored.emplace(bytes, offset);
                else
                    headAt.push_back(offset);
            }
            set32(out, d, name);
            set32(out, d + 4, checksum(bytes));
            set32(out, d + 8, static_cast<std::uint32_t>(offset));
            set32(out, d + 12, static_cast<std::uint32_t>(bytes.size()));
            d += 16;
        }
    }
    padTo4(out);
    // Each face's checksum: its directory and its tables, as if it stood alone.
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const std::size_t d = directoryAt[i];
        std::uint32_t sum = checksum(std::string_view(out).substr(d, 12 + 16 * faces[i].size()));
        // Adding the checksums from the directory equals adding the tables' bytes, since each
        // table is summed as if padded with zeros to whole words.
        for (std::size_t k = 0; k < faces[i].size(); ++k)
            sum += Bytes(out).u32(d + 12 + 16 * k + 4);
        // The adjustment brings the face's sum to the constant the format prescribes. The checksum
        // of head in the directory is left alone, because it is defined with this field at 0.
        set32(out, headAt[i] + 8, 0xB1B0AFBAu - sum);
    }
    return out;
}

std::string subsetFaces(const std::vector<Face>& faces, std::u32string_view characters,
                        bool collection)
{
    // Faces that share their outlines share one set of glyphs, so the shared tables stay shared.
    using OutlineTables = std::pair<std::uint32_t, std::uint32_t>; // where glyf and loca lie
    std::map<OutlineTables, std::set<unsigned>> keptByGlyf;
    const auto outlineTables = [](const Face& face) {
        return OutlineTables(face.offsets.at(tag("glyf")), face.offsets.at(tag("loca")));
    };
    std::vector<Outlines> outlines;
    for (const Face& face : faces) {
        // This comes before outlineTables, whose at() calls rely on glyf and loca being there;
        // outlinesOf raises an error when either is missing.
        outlines.push_back(outlinesOf(face));
        std::set<unsigned>& kept = keptByGlyf[outlineTables(face)];
        // Glyph 0 is what a reader draws for characters the font lacks. Kept in each set, as the
        // lowest number, it also remains glyph 0 after renumbering.
        addWithComponents(outlines.back(), 0, kept);
        const std::map<char32_t, std::uint16_t> map = characterMap(face);
        for (const char32_t c : characters)
            if (const auto found = map.find(c); found != map.end())
                addWithComponents(outlines.back(), found->second, kept);
    }
    std::vector<std::map<Tag, std::string>> tables;
    // A second pass, because a shared set is complete only after all faces have added their
    // glyphs. Numbering earlier could give faces with common outlines different glyf tables.
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const GlyphMap map = glyphMapOf(keptByGlyf[outlineTables(faces[i])]);
        tables.push_back(subsetFaceTables(faces[i], outlines[i], map, characters));
    }
    return writeFont(tables, collection);
}

} // namespace

// Reads the table directory of each face as well, so a broken directory raises an error instead of
// being counted.
std::size_t fontFaceCount(std::string_view file)
{
    return facesOf(file).size();
}

// The characters come out in ascending order and without repeats, since they are taken from a
// sorted map.
std::u32string fontCharacters(std::string_view file, std::size_t face)
{
    const std::vector<Face> faces = facesOf(file);
    if (face >= faces.size())
        throw FontFileError("The font file has no face number " + std::to_string(face) + ".");
    std::u32string characters;
    for (const auto& entry : characterMap(faces[face]))
        characters += entry.first;
    return characters;
}

// True only when each face has a glyph other than 0 for each of the characters; an empty list is
// covered by any file that can be read.
bool fontCovers(std::string_view file, std::u32string_view characters)
{
    for (const Face& face : facesOf(file)) {
        const std::map<char32_t, std::uint16_t> map = characterMap(face);
        for (const char32_t c : characters)
            if (map.count(c) == 0)
                return false;
    }
    return true;
}

// Keeps the form of the input: a collection comes out as a collection, with the same number of
// faces in the same order.
std::string subsetFont(std::string_view file, std::u32string_view characters)
{
    return subsetFaces(facesOf(file), characters, isCollection(Bytes(file)));
}

// Takes one face, counted from 0, and writes it as a plain font even when it comes from a
// collection.
std::string subsetFontFace(std::string_view file, std::size_t face, std::u32string_view characters)
{
    const std::vector<Face> faces = facesOf(file);
    if (face >= faces.size())
        throw FontFileError("The font file has no face number " + std::to_string(face) + ".");
    return subsetFaces({faces[face]}, characters, false);
}

std::u32string codePointsOf(std::u16string_view text)
{
    std::u32string points;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // The pair 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate
            // without its partner goes to the other branch and is passed on as it stands.
            points +=
                static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            points += unit;
        }
    }
    return points;
}
