// The font subsetter: its output read by an independent reader (fontTools) and checked against
// the full font, table by table; the same pixels from Qt with the subset as with the full font;
// damaged files refused; and the list of window characters holding every interface text.
//
// Run with a fontconfig setup that lists no system font, so that a glyph the subset lacked could
// not be drawn from the system's copy of the same family.

#include "FontSubset.h"
#include "TestSupport.h"
#include "WindowFont.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

#include <set>

namespace {

// This title goes into the subsets built here and is then drawn and looked up in them. It mixes
// Chinese, a full-width colon and Latin, so one text exercises several parts of the font.
const QString demoTitle = QString::fromUtf8("星際旅程：歸途 (Starbound: The Way Home)");

// The view borrows the string's buffer, so the string must outlive it: pass a named string, or use
// the view within the same expression. The length counts UTF-16 units, so a character past U+FFFF
// counts as two.
std::u16string_view utf16(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// Borrows as well, without a copy. Views of fullFont() stay valid for the whole run, because that
// array is static.
std::string_view view(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The size is passed along because font data is full of zero bytes, which would end a plain C
// string early.
QByteArray toBytes(const std::string& bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Code points past U+FFFF become surrogate pairs here, which codePointsOf() joins again in the
// tests.
QString fromCodePoints(const std::u32string& points)
{
    return QString::fromUcs4(points.data(), static_cast<qsizetype>(points.size()));
}

const QByteArray& fullFont()
{
    // Read at the first call and kept, so the many rows share one copy. It has to sit inside the
    // function: the application's folder is known only once the application object exists, which
    // is too late for a constant like demoTitle.
    static const QByteArray bytes =
        readBytes(QCoreApplication::applicationDirPath() + QStringLiteral("/wqy-microhei.ttc"));
    return bytes;
}

// The message of the FontFileError the call throws; empty when it throws none.
template <typename Call> QString fontError(Call call)
{
    // Other exception types pass through to the test framework. An accepted file gives an empty
    // string, which matches no expected message in damagedFilesAreRefused(), so acceptance fails
    // there too.
    try {
        call();
    } catch (const FontFileError& error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

// The characters outside ASCII in the string literals of a C++ source (comments left out).
QString cppLiteralCharacters(const QString& source)
{
    QString found;
    // The scan is a small state machine over UTF-16 units. Comments and literals have to be told
    // apart in one pass, since either may contain the signs that open the other.
    enum
    {
        Code,
        LineComment,
        BlockComment,
        String,
        Character
    } state = Code;
    for (qsizetype i = 0; i < source.size(); ++i) {
        // At the last unit the look-ahead is a null character, which matches neither '/' nor '*',
        // so no read goes past the end.
        const QChar c = source[i], next = i + 1 < source.size() ? source[i + 1] : QChar();
        switch (state) {
        case Code:
            if (c == u'/' && next == u'/')
                state = LineComment;
            else if (c == u'/' && next == u'*')
                state = BlockComment, ++i;
            else if (c == u'"')
                state = String;
            else if (c == u'\'')
                state = Character;
            break;
        case LineComment:
            if (c == u'\n')
                state = Code;
            break;
        case BlockComment:
            if (c == u'*' && next == u'/')
                state = Code, ++i;
            break;
        // Character literals get their own state because of '"': scanned as code, its quote would
        // open a string and turn the rest of the file inside out.
        case String:
        case Character:
            if (c == u'\\')
                ++i;
            else if ((state == String && c == u'"') || (state == Character && c == u'\''))
                state = Code;
            else if (c.unicode() > 0x7F)
                found += c;
            break;
        }
    }
    return found;
}

// The characters outside ASCII in the texts of a Designer form.
QString uiTextCharacters(const QString& form)
{
    QString found;
    // [^>]* admits attributes such as notr="true", and [^<]* ends the text at the next tag, so one
    // match cannot run on into another element.
    static const QRegularExpression text(QStringLiteral("<string[^>]*>([^<]*)</string>"));
    for (const auto& match : text.globalMatch(form))
        for (const QChar c : match.captured(1))
            if (c.unicode() > 0x7F)
                found += c;
    return found;
}

// The picture's size follows from the arguments alone, so two calls that differ just in the
// registered font give images that can be compared directly. Both fonts must therefore be drawn
// with the same text, size and hinting.
QImage drawn(const QString& family, int pixelSize, bool bold, const QString& text,
             QFont::HintingPreference hinting = QFont::PreferDefaultHinting)
{
    QFont font;
    font.setHintingPreference(hinting);
    font.setFamilies({family});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    // One square of the pixel size per UTF-16 unit, plus two for the margins. Three characters at
    // 13 pixels give 65 by 26, with the text starting at x = 6 on a baseline at y = 19.
    QImage image(pixelSize * (text.size() + 2), pixelSize * 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(pixelSize / 2, pixelSize * 3 / 2), text);
    return image;
}

} // namespace

// Qt Test calls a slot once for each row its "_data" partner adds, and QFETCH picks the columns by
// name, so the names and types in both must agree.
class TestFontSubset : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the other slots, and its failure stops them: without the font their failures
    // would say nothing about the subsetter.
    void initTestCase() { QVERIFY2(!fullFont().isEmpty(), "the window font lies beside the test"); }

    void fontToolsReadsTheSubsetAsTheFullFontsPart_data()
    {
        QTest::addColumn<int>("face"); // -1: every face
        QTest::addColumn<QString>("text");
        const QString window = fromCodePoints(windowSubsetCharacters(utf16(demoTitle)));
        QTest::newRow("the window texts and the demo title, in both faces") << -1 << window;
        QTest::newRow("the proportional face alone, as a single font") << 0 << window;
        QTest::newRow("the fixed-width face alone, as a single font") << 1 << window;
        QTest::newRow("composite glyphs bring their components")
            << -1 << QString::fromUtf8("ÀÅÇéñŽǺ");
        // Taken from face 0 of the real font, so the rows below ask for characters it is known to
        // have.
        const std::u32string all = fontCharacters(view(fullFont()), 0);
        std::u32string beyond;
        // Picks the first four characters that do not fit in 16 bits, which is what a format 4
        // cmap cannot map.
        for (const char32_t c : all)
            if (c > 0xFFFF && beyond.size() < 4)
                beyond += c;
        QTest::newRow("characters past U+FFFF get a format 12 cmap")
            << -1 << fromCodePoints(beyond) + QStringLiteral("AB");
        // \U takes exactly eight hex digits, so the last A is a letter of its own: the text is
        // U+1200, U+10330 and A.
        QTest::newRow("characters the font lacks are left out")
            << -1 << QString::fromUtf8("ሀ\U00010330A");
        QTest::newRow("no characters: the .notdef glyph alone") << -1 << QString();
        // Short loca entries are 16-bit counts of two bytes and reach 131 070 bytes of outlines; a
        // thousand Chinese characters, taken from U+4E00 on, are meant to go past that.
        QTest::newRow("a thousand characters need long loca offsets")
            << 0 << fromCodePoints(all.substr(all.find(U'\u4E00'), 1000));
    }

    void fontToolsReadsTheSubsetAsTheFullFontsPart()
    {
        QFETCH(int, face);
        QFETCH(QString, text);
        const std::u32string points = codePointsOf(utf16(text));
        // A negative face takes the path that keeps the collection with its faces; otherwise a
        // single face is cut out. The reader below is told which with "all" or the number.
        const std::string subset = face < 0 ? subsetFont(view(fullFont()), points)
                                            : subsetFontFace(view(fullFont()), face, points);
        // The folder is deleted when this object goes out of scope, so it must live until the
        // reader has finished.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("subset.ttc"));
        writeBytes(file, toBytes(subset));
        QProcess check;
        // The reader gets the full font, the subset, the face and the text, and decides by itself;
        // its exit code is the verdict. With no characters the text is still passed, as an empty
        // argument, so the count of arguments stays the same.
        check.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(CHECK_FONT_SUBSET),
                     QCoreApplication::applicationDirPath() + QStringLiteral("/wqy-microhei.ttc"),
                     file, face < 0 ? QStringLiteral("all") : QString::number(face), text});
        // Also false when the program could not be started, for instance where Python is not
        // installed at this path.
        QVERIFY(check.waitForFinished(120000));
        const QByteArray output = check.readAllStandardOutput() + check.readAllStandardError();
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        // What the reader printed becomes the failure message.
        QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0,
                 output.constData());
    }

    void subsetMapsExactlyTheCharactersAskedForThatTheFontHas()
    {
        // U+1200 is added as a character the font lacks: it must be dropped quietly rather than
        // make the call fail.
        const std::u32string asked = windowSubsetCharacters(utf16(demoTitle)) + U"ሀ";
        const std::string subset = subsetFont(view(fullFont()), asked);
        QCOMPARE(fontFaceCount(subset), std::size_t(2));
        for (std::size_t face = 0; face < 2; ++face) {
            const std::u32string full = fontCharacters(view(fullFont()), face);
            std::u32string expected;
            // The set sorts the characters and removes duplicates, so the comparison also requires
            // fontCharacters() to return them in ascending order, each once.
            for (const char32_t c : std::set<char32_t>(asked.begin(), asked.end()))
                if (full.find(c) != std::u32string::npos)
                    expected += c;
            QCOMPARE(fromCodePoints(fontCharacters(subset, face)), fromCodePoints(expected));
        }
        QVERIFY(windowFontSubsetCovers(subset, utf16(demoTitle)));
        // A single character beyond the subset is enough for a refusal, even though the rest of
        // the title is covered.
        QVERIFY(!windowFontSubsetCovers(subset, u"星際旅程：歸途 II 續"));
        QVERIFY(!windowFontSubsetCovers(subset, u"龍"));
        QVERIFY(!fontCovers(subset, U"ሀ"));
        // Bytes that are no font give false, not an exception, even when there is no text to
        // cover.
        QVERIFY(!windowFontSubsetCovers("not a font", u""));
        // Small enough to be read in a blink from a CD.
        QVERIFY2(subset.size() < 100000, QByteArray::number(qulonglong(subset.size())).constData());
    }

    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("face");
        QTest::addColumn<QString>("message");
        const QString damaged =
            QStringLiteral("The font file is damaged: a table ends outside the file.");
        QTest::newRow("a text file") << QByteArray("[Frame]\nFrameName=x\n") << 0
                                     << QStringLiteral("The file is not a TrueType font.");
        // A collection header has 12 bytes and then four for each face's offset, so 14 bytes end
        // in the middle of the first offset.
        QTest::newRow("cut in its collection header")
            << fullFont().left(14) << 0
            << QStringLiteral("The font file is damaged: its collection header names more faces "
                              "than it holds.");
        // The header with two offsets takes 20 bytes and a directory starts with 12 more, so byte
        // 40 falls inside the first 16-byte table record.
        QTest::newRow("cut in a face's table directory") << fullFont().left(40) << 0 << damaged;
        // Here the headers are whole and it is the table data that is missing; the message is the
        // same as for a cut directory.
        QTest::newRow("cut before its outlines end") << fullFont().left(200000) << 0 << damaged;
        // Dropping the 20-byte collection header leaves a file that starts with a face's
        // directory. Its first four bytes, the signature, are then replaced by the one that marks
        // CFF outlines.
        QByteArray cff = fullFont().mid(20);
        cff.replace(0, 4, "OTTO");
        QTest::newRow("CFF outlines")
            << cff << 0
            << QStringLiteral(
                   "The font file holds CFF outlines; only TrueType outlines can be cut.");
        // Faces count from zero, so 2 is the first number past the two that exist.
        QTest::newRow("a face past the last")
            << fullFont() << 2 << QStringLiteral("The font file has no face number 2.");
        QByteArray countless = fullFont();
        // The face count is a big-endian number in bytes 8 to 11, so this turns 2 into 0x7F000002.
        // At four bytes an offset, that makes over 8 GB, more than a 32-bit size can hold. The
        // write detaches this copy and leaves fullFont() as it was.
        countless[8] = char(0x7F);
        QTest::newRow("a collection that counts more faces than it holds")
            << countless.left(4096) << 0
            << QStringLiteral("The font file is damaged: its collection header names more faces "
                              "than it holds.");
        // 100 000 faces over one face of 65 535 glyphs, in half a megabyte: each face would parse
        // its outlines' offsets anew, gigabytes in all.
        QTest::newRow("a collection of 100 000 faces over one")
            << readBytes(QStringLiteral(SOURCE_DIR "/tests/fuzz/corpus/fontsubset/"
                                                   "collection-100000-faces-over-one-table.ttc"))
            << 0
            << QStringLiteral("The font file is damaged: its collection header names more faces "
                              "than a font has.");
        // The file is long enough for all 300 records (12 + 16 × 300 = 4812 bytes), so it is the
        // count that gets it refused, not a cut directory. 300 is 0x012C, the last two of the six
        // bytes set below.
        QByteArray tables(12 + 16 * 300, '\0');
        tables.replace(0, 6, QByteArray("\x00\x01\x00\x00\x01\x2C", 6)); // 300 tables
        QTest::newRow("a face of 300 tables")
            << tables << 0
            << QStringLiteral(
                   "The font file is damaged: a face names more tables than a font has.");
    }

    void damagedFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, face);
        QFETCH(QString, message);
        // Cutting a face and listing its characters must refuse a file with the same words, so a
        // check added to one path has to hold for the other.
        QCOMPARE(fontError([&] { subsetFontFace(view(bytes), face, U"A星"); }), message);
        QCOMPARE(fontError([&] { fontCharacters(view(bytes), face); }), message);
    }

    void codePointsOfUtf16_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<uint>>("points");
        QTest::newRow("Chinese and Latin") << QString::fromUtf8("片A") << QList<uint>{0x7247, 0x41};
        // U+20000 is stored as the two units D840 DC00 and has to come back as one code point.
        QTest::newRow("a surrogate pair is one character")
            << QString::fromUtf8("\U00020000x") << QList<uint>{0x20000, 0x78};
        // The high surrogate has no partner here; the letter after it must not be swallowed as if
        // it were one.
        QTest::newRow("an unpaired surrogate stands for itself")
            << QString(QChar(0xD800)) + u'a' << QList<uint>{0xD800, 0x61};
    }

    void codePointsOfUtf16()
    {
        QFETCH(QString, text);
        QFETCH(QList<uint>, points);
        const std::u32string got = codePointsOf(utf16(text));
        QCOMPARE(QList<uint>(got.begin(), got.end()), points);
    }

    // A new interface text whose characters the list lacks would make every first paint read the
    // full font (the subset would not cover it), or draw a missing glyph on Windows.
    void everyInterfaceCharacterIsAWindowCharacter()
    {
        const std::u32string_view listed = windowCharacters();
        QDirIterator files(QStringLiteral(SOURCE_DIR "/src"),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui"),
                            QStringLiteral("*.rc")},
                           QDir::Files, QDirIterator::Subdirectories);
        // Counts the files scanned, for the check after the loop: with a wrong source folder the
        // loop would find nothing and the test would pass without testing anything.
        int read = 0;
        QString missing;
        while (files.hasNext()) {
            const QString path = files.next();
            if (path.endsWith(QStringLiteral("/WindowFont.cpp")))
                continue; // the list itself
            // Texts shown only in message boxes: on Linux the full font is registered before any
            // box is made, and Windows draws its boxes in the system's own font.
            if (path.endsWith(QStringLiteral("/core/Messages.cpp")) ||
                path.endsWith(QStringLiteral("/core/LaunchCommands.cpp")) ||
                path.endsWith(QStringLiteral("/core/LauncherSettings.cpp")))
                continue;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            ++read;
            // The .rc files go through the C++ scan too, since their comments and quoted texts
            // look alike.
            const QString used = path.endsWith(QStringLiteral(".ui")) ? uiTextCharacters(text)
                                                                      : cppLiteralCharacters(text);
            // Both scans return text outside ASCII, so ASCII characters are not checked here. A
            // missing character is reported with the first file it was found in.
            for (const char32_t c : codePointsOf(utf16(used)))
                if (listed.find(c) == std::u32string_view::npos && !missing.contains(QChar(c)))
                    missing += QStringLiteral("%1 (%2) ").arg(QString::fromUcs4(&c, 1), path);
        }
        QVERIFY(read > 10);
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("not in windowCharacters(): ") + missing));
    }

    void literalScanFindsInterfaceTextsOnly()
    {
        // The '\'' in the middle is the hard part: if the scan took its second quote as the end,
        // the third would open a new literal and the texts after it would be misread. The
        // characters in the two comments must not appear.
        QCOMPARE(cppLiteralCharacters(QString::fromUtf8(
                     "// 註解\nf(\"片名\", '\\'', \"a\\\"封\"); /* 套 */ g(u\"圖\");")),
                 QString::fromUtf8("片名封圖"));
        // The text in the XML comment lies outside a string element and is left out; the one
        // marked notr is kept, as it is shown as well.
        QCOMPARE(uiTextCharacters(QString::fromUtf8(
                     "<string>儲存</string><!-- 放 --><string notr=\"true\">棄</string>")),
                 QString::fromUtf8("儲存棄"));
    }

    void qtDrawsTheSamePixelsWithTheSubset_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QFont::HintingPreference>("hinting");
        const QString mono = QStringLiteral("WenQuanYi Micro Hei Mono");
        const QString sans = QStringLiteral("WenQuanYi Micro Hei");
        // Desktops draw these faces with FreeType's auto-hinter (light, vertical hinting), which
        // measures the font's Chinese characters as a whole: the rows hinted so catch a subset
        // that lacks its reference characters.
        const struct
        {
            const char* name;
            QFont::HintingPreference hinting;
        } hintings[] = {{"unhinted", QFont::PreferNoHinting},
                        {"hinted vertically", QFont::PreferVerticalHinting},
                        {"fully hinted", QFont::PreferFullHinting}};
        for (const auto& [name, hinting] : hintings) {
            // Adds the hinting's name to the row's, which keeps names distinct across the three
            // passes, and returns the row so that its values can be streamed in.
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::addRow("%s, %s", what, name);
            };
            row("the scrolling title") << mono << 24 << true << demoTitle << hinting;
            row("the title caption")
                << mono << 13 << false << QString::fromUtf8("片名：") << hinting;
            row("the window font")
                << sans << 11 << false << QString::fromUtf8("INI 編輯器 Launcher.ini") << hinting;
            // Pairs such as AV and To are drawn closer together by the font's kerning, so a subset
            // that lost it would shift the letters.
            row("kerned Latin pairs")
                << mono << 24 << true << QStringLiteral("AVATAR To Way. LT Ty") << hinting;
            row("every window character, large")
                << sans << 40 << false << fromCodePoints(std::u32string(windowCharacters()))
                << hinting;
        }
    }

    void qtDrawsTheSamePixelsWithTheSubset()
    {
        QFETCH(QString, family);
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        QFETCH(QString, text);
        QFETCH(QFont::HintingPreference, hinting);
        // Built for the demo title, like the other subsets here, so a row may use the title and
        // the window characters but nothing beyond them.
        const QByteArray subset = toBytes(windowFontSubset(view(fullFont()), utf16(demoTitle)));
        int id = QFontDatabase::addApplicationFontFromData(fullFont());
        QVERIFY(id >= 0);
        const QImage full = drawn(family, pixelSize, bold, text, hinting);
        // The full font has to go before the subset is added: both carry the same family names,
        // and with both registered the second picture could come from the full font.
        QVERIFY(QFontDatabase::removeApplicationFont(id));
        id = QFontDatabase::addApplicationFontFromData(subset);
        QVERIFY(id >= 0);
        // The subset must keep both family names, in this order, or the request by family would
        // find no match and fall back to another font.
        QCOMPARE(QFontDatabase::applicationFontFamilies(id),
                 QStringList({QStringLiteral("WenQuanYi Micro Hei"),
                              QStringLiteral("WenQuanYi Micro Hei Mono")}));
        const QImage cut = drawn(family, pixelSize, bold, text, hinting);
        QVERIFY(QFontDatabase::removeApplicationFont(id));
        // Not a blank picture: the text was drawn at all.
        QVERIFY(full.pixel(0, 0) == qRgb(255, 255, 255) &&
                full != QImage(full.size(), full.format()));
        QVERIFY2(cut == full, "the subset draws other pixels");
    }

    // The launcher registers the full font over the subset before another window shows text: a
    // character beyond the subset is then drawn from the full font, as if it alone were there.
    void fullFontRegisteredOverTheSubsetDrawsEverything()
    {
        const QString text = QString::fromUtf8("龍 (The Way Home) Ж");
        const QString sans = QStringLiteral("WenQuanYi Micro Hei");
        int id = QFontDatabase::addApplicationFontFromData(fullFont());
        // The reference picture, drawn while the full font is the one registered.
        const QImage full = drawn(sans, 24, false, text);
        QVERIFY(QFontDatabase::removeApplicationFont(id));
        // This one stays registered while the full font is added below; that order is what the
        // test is about.
        const int subsetId = QFontDatabase::addApplicationFontFromData(
            toBytes(windowFontSubset(view(fullFont()), utf16(demoTitle))));
        const QImage subsetOnly = drawn(sans, 24, false, text);
        // Makes sure the text does need the full font. If the subset could draw it, the last
        // comparison would prove nothing.
        QVERIFY2(subsetOnly != full, "the subset alone cannot draw what it does not hold");
        id = QFontDatabase::addApplicationFontFromData(fullFont());
        const QImage both = drawn(sans, 24, false, text);
        // Both registrations are undone before the verdict, so a failed comparison leaves no font
        // behind for later tests.
        QVERIFY(QFontDatabase::removeApplicationFont(id));
        QVERIFY(QFontDatabase::removeApplicationFont(subsetId));
        QVERIFY2(both == full, "the full font does not take the subset's place");
    }
};

// The class is declared in a source file, not a header, so the moc output must be included here,
// after the full definition it refers to.
LAUNCHER_TEST_MAIN(TestFontSubset)
#include "tst_fontsubset.moc"
