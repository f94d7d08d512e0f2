// The disc's labels from the movie's title, and autorun.inf as Windows reads it: the same on both
// systems, since the Windows launcher's kit and the Linux command write them alike.

#include "CoreTest.h"
#include "IniFile.h"
#include "MediumLabels.h"

using namespace coretest;

CORE_CASE(labelsFromTheTitle)
{
    const struct
    {
        const char* name;
        const char* title;
        const char* iso;
        const char* joliet;
        const char* autorun;
    } rows[] = {
        {"an empty title names the disc MOVIE", "", "MOVIE", "Movie", "Movie"},
        {"blanks alone are no title", " \t ", "MOVIE", "Movie", "Movie"},
        {"a Latin title in capitals with _ between words", "Starbound: The Way Home",
         "STARBOUND_THE_WAY_HOME", "Starbound_ The W", "Starbound: The Way Home"},
        {"a Chinese title keeps its Latin part for ISO 9660",
         "星際旅程：歸途 (Starbound: The Way Home)", "STARBOUND_THE_WAY_HOME",
         "星際旅程：歸途 (Starbou", "星際旅程：歸途 (Starbound: The Way Home"},
        {"a title of Chinese alone is MOVIE in ISO 9660", "星際旅程", "MOVIE", "星際旅程",
         "星際旅程"},
        {"full-width letters and digits are letters and digits", "ｓｔａｒ２", "STAR2",
         "ｓｔａｒ２", "ｓｔａｒ２"},
        {"ISO 9660's 32 characters end at a word", "Abcdefghij Abcdefghij Abcdefghij Abcd",
         "ABCDEFGHIJ_ABCDEFGHIJ_ABCDEFGHIJ", "Abcdefghij Abcde",
         "Abcdefghij Abcdefghij Abcdefghij"},
        {"the cut drops the blanks it leaves at the end", "Abcdefghijklmno Z", "ABCDEFGHIJKLMNO_Z",
         "Abcdefghijklmno", "Abcdefghijklmno Z"},
        {"runs of blanks and line breaks become one blank", "  A \r\n  B  ", "A_B", "A B", "A B"},
        {"Joliet's forbidden characters become _", "a*b/c?d\\e;f", "A_B_C_D_E_F", "a_b_c_d_e_f",
         "a*b/c?d\\e;f"},
        {"a character beyond the basic plane is one _ in Joliet", "𠀀A", "A", "_A", "𠀀A"},
        {"a pair of surrogates is never cut in two", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE𠀀",
         "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE"},
    };
    for (const auto& row : rows) {
        ROW(row.name);
        const MediumLabels labels = mediumLabels(u8(row.title));
        CHECK_EQ(labels.isoVolumeId, std::string(row.iso));
        CHECK_EQ(labels.jolietVolumeId, u8(row.joliet));
        CHECK_EQ(labels.autorunLabel, u8(row.autorun));
        CHECK(labels.isoVolumeId.size() <= 32);
        CHECK(labels.jolietVolumeId.size() <= 16);
        CHECK(labels.autorunLabel.size() <= 32);
    }
}

// The file is read back by the settings layer, which reads as Windows' profile functions do
// (the differential test holds it to them).
CORE_CASE(autorunInfReadsBackItsLabel)
{
    const char* labels[] = {"Starbound", "星際旅程：歸途", "\"quoted\"",
                            "'single'",  "a=b ; c",        "Café"};
    for (const char* label : labels) {
        ROW(label);
        const IniContent inf(autorunInfBytes(u8(label)));
        CHECK_EQ(inf.value(u"autorun", u"label"), std::optional<Text>(u8(label)));
        CHECK_EQ(inf.value(u"autorun", u"open"), std::optional<Text>(u"Launcher.exe"));
        CHECK_EQ(inf.value(u"autorun", u"icon"), std::optional<Text>(u"Launcher.exe,0"));
    }
    // ASCII stays ASCII, which every Windows reads; anything else is UTF-16 with its mark, never
    // bytes of one code page that another Windows reads otherwise.
    CHECK_EQ(
        autorunInfBytes(u"Movie"),
        std::string("[autorun]\r\nopen=Launcher.exe\r\nicon=Launcher.exe,0\r\nlabel=Movie\r\n"));
    CHECK(autorunInfBytes(u8("Café")).compare(0, 2, "\xFF\xFE") == 0);
}

CORE_CASE(jolietVolumeIdInADescriptor)
{
    std::string joliet(2048, '\0');
    joliet[0] = 2;
    joliet.replace(1, 5, "CD001");
    joliet.replace(88, 3, "%/E");
    std::string written = joliet;
    CHECK(setJolietVolumeId(written, u8("星際 A")));
    std::string field = std::string("\x66\x1F\x96\x9B\0 \0A", 8);
    for (int i = 0; i < 12; ++i)
        field += std::string("\0 ", 2);
    CHECK_EQ(written.substr(40, 32), field);
    CHECK_EQ(written.substr(0, 40) + written.substr(72), joliet.substr(0, 40) + joliet.substr(72));

    // The primary descriptor, and a supplementary one that is no Joliet, are left alone.
    std::string primary = joliet;
    primary[0] = 1;
    std::string other = joliet;
    other.replace(88, 3, "   ");
    for (std::string* sector : {&primary, &other}) {
        const std::string before = *sector;
        CHECK(!setJolietVolumeId(*sector, u"X"));
        CHECK_EQ(*sector, before);
    }
}
