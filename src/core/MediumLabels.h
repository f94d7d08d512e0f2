#pragma once

#include "Text.h"

#include <string>

// The names a disc or stick shows for the movie, taken from its title (or from a label the
// publisher chose instead), each within the limits of the place that holds it:
// - the ISO 9660 volume ID, which systems that read only the plain tree show: at most 32
//   characters out of A-Z, 0-9 and "_" (the title's Latin letters and digits in capitals, every
//   other run of characters one "_"); "MOVIE" where the title has none;
// - the Joliet volume ID, which Windows and Linux desktops show for a disc: at most 16 UTF-16
//   code units of the title itself, without the characters Joliet forbids (control characters,
//   "*", "/", ":", ";", "?", "\"), which become "_", nor characters beyond the basic plane, which
//   UCS-2 cannot hold; a character's pair of surrogates is never cut in two;
// - autorun.inf's "label=", which Windows shows for the drive: at most 32 code units of the title.
// Blanks around a label are dropped and runs of blanks or line breaks inside it become one blank.
// An empty title gives "MOVIE", "Movie" and "Movie".
struct MediumLabels
{
    std::string isoVolumeId;
    Text jolietVolumeId;
    Text autorunLabel;
};
MediumLabels mediumLabels(TextView title);

// The bytes of autorun.inf for Windows' AutoPlay: start Launcher.exe, show its icon and `label`.
// With CRLF line ends, in ASCII where the label is ASCII, else in UTF-16 with a byte-order mark,
// which Windows reads whatever its code page. A label that Windows would unquote (one that begins
// and ends with a quote) is quoted once more, so that it reads back as it is.
std::string autorunInfBytes(TextView label);

// Writes `volumeId` (cut as above) as the Joliet volume ID into `sector`, 2048 bytes of a disc
// image, where that sector is a Joliet volume descriptor (a supplementary descriptor with a UCS-2
// escape sequence). Returns whether it was one; any other sector is left as it is.
bool setJolietVolumeId(std::string& sector, TextView volumeId);
