#pragma once

#include <string>
#include <string_view>

// The window font of both launchers and the subset of it that their first paint reads.
//
// Every window text is drawn from one font file on the medium, WenQuanYi Micro Hei (a collection
// of its proportional and fixed-width faces). Registering the 5 MB file makes the system read and
// scan all of it before the window can show, which from a CD takes seconds; so beside it lies a
// subset holding only the characters the windows draw in their own texts and the movie's title,
// in both faces, under the same family names. A launcher registers the subset at start-up when it
// holds the title, and the full font once anything else may need text (the editor, a message that
// names a file, a file dialog).

// The font file, and its subset, in the program folder.
inline constexpr char windowFontFileName[] = "wqy-microhei.ttc";
inline constexpr char windowFontSubsetFileName[] = "wqy-microhei-subset.ttc";

// Every character the windows of the launchers draw in texts of their own: labels, buttons,
// window titles, file dialog titles, tool tips and messages. That is printable ASCII (Latin
// labels, file names in messages) and the Chinese characters and punctuation of the interface;
// a test checks that every character outside ASCII in a string literal of src/ (C++ and .ui
// files) is here, so a new interface text cannot be missed.
std::u32string_view windowCharacters();

// The characters the subset for a movie of this title holds: windowCharacters(), the title's, and
// the Chinese characters by which FreeType's auto-hinter measures the others (so the subset's
// hinted pixels are the full font's).
std::u32string windowSubsetCharacters(std::u16string_view title);

// The subset of the window font `fullFont` (its bytes) for a movie of this title: the same faces
// with windowSubsetCharacters(title). Throws FontFileError for bytes that are not such a font.
std::string windowFontSubset(std::string_view fullFont, std::u16string_view title);

// Whether a font file (the bytes of a subset) draws every window text and this title in every
// face; false also for bytes that are no font at all.
bool windowFontSubsetCovers(std::string_view subset, std::u16string_view title);

// Makes the subset at `subsetPath` hold `title`, writing it anew from the full font at
// `fullFontPath` (atomically) unless it already does. Returns false when it could not: the full
// font is missing or damaged, or the medium may not be written; the full font then serves.
bool updateWindowFontSubset(std::u16string_view fullFontPath, std::u16string_view subsetPath,
                            std::u16string_view title);
