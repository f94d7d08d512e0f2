#pragma once

#include "JpegImage.h"
#include "Text.h"

#include <cstdint>
#include <memory>

// The largest cover file read: a cover is a few hundred kilobytes, a photograph straight from a
// camera some megabytes; anything larger is no cover, and reading it would hold up the window.
inline constexpr std::uint64_t maxCoverFileSize = 64 * 1024 * 1024;

// The size both launchers show the cover at, in pixels at 96 dpi: a picture of other proportions
// is stretched to it, and the editor says so (see settingsWarnings).
inline constexpr int coverShownWidth = 301;
inline constexpr int coverShownHeight = 319;

// The cover picture at `path`, its header parsed and its pixels decoded when first asked for.
// Nothing when no file is at the path (a folder does not count): the cover then keeps its picture.
// A file that cannot be read raises "Cannot open file <path>" and why; one that starts no JPEG
// stream raises "JPEG error #N"; a decoding error later raises the same, naming the file.
std::shared_ptr<JpegImage> readCoverPicture(TextView path);
