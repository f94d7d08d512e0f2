/*
 * Builds the launchers' user-visible texts from fixed phrases plus the paths, keys, limits and
 * outcomes handed in. Multi-line messages go through joinLines, while the refusals are single
 * sentences without a file path, which writeRefusedMessage can wrap with one. Where the remedy
 * means changing the settings, whatTheViewerCanDo picks the wording by asking whether the settings
 * file may be changed. The last functions shape captions and error reports rather than messages
 * about one failure. No state is kept between calls, so they can be called in any order.
 */
#include "Messages.h"

#include "LauncherError.h"
#include "LauncherSettings.h"

#include <algorithm>
#include <new>

namespace {

// Whole units of 1024 * 1024 bytes, rounded down: 1572864 bytes read "1 MB", and a limit below
// 1048576 reads "0 MB".
Text megabytes(std::uint64_t bytes)
{
    return decimalText(std::int64_t(bytes / (1024 * 1024))) + u" MB";
}

// A clause without a full stop, because the callers set it after a colon and add "。" themselves.
// `limit` matters only for TooLarge; every outcome without a case of its own is worded as a
// refusal by the system.
Text readReason(ReadOutcome outcome, std::uint64_t limit)
{
    switch (outcome) {
    case ReadOutcome::Folder:
        return u"這是一個資料夾，不是檔案";
    case ReadOutcome::NotAFile:
        return u"這不是一般的檔案（可能是裝置或管線）";
    case ReadOutcome::TooLarge:
        return u"檔案太大（上限 " + megabytes(limit) + u"）";
    default:
        return u"系統拒絕讀取這個檔案";
    }
}

} // namespace

Text joinLines(std::initializer_list<TextView> parts)
{
    Text text;
    for (TextView part : parts) {
        if (part.empty())
            continue;
        // The break goes in before a part, and only once there is text, so skipped parts leave no
        // blank line and the result has no break added at either end. {"a", "", "b"} gives "a\nb";
        // all parts empty give an empty text.
        if (!text.empty())
            text += u'\n';
        text += part;
    }
    return text;
}

Text whatTheViewerCanDo(TextView settingsPath, TextView withEditor, TextView withoutEditor)
{
    return Text(mayChangeFile(settingsPath) ? withEditor : withoutEditor);
}

Text settingsReadMessage(TextView path, ReadOutcome outcome, std::uint64_t limit)
{
    // The parts are views of temporary texts, which live until the end of this full expression.
    // Collecting them in a variable first would leave the views dangling.
    return joinLines({u"Cannot open file " + Text(path),
                      u"無法讀取設定檔：" + readReason(outcome, limit) + u"。",
                      u"檔案：" + Text(path), u"啟動程式先以空白的設定開啟。",
                      whatTheViewerCanDo(
                          path, u"請換上正確的 Launcher.ini，或在「INI 編輯器」中重新設定後儲存。",
                          u"這片光碟或隨身碟的設定無法修改：請向影片的發行者詢問。")});
}

Text writeFailedMessage(TextView path, WriteFailure failure)
{
    Text reason;
    // The remedy for failures without one of their own: None and Other keep it, and the other
    // cases that reach the end replace it.
    Text todo = u"請確認檔案沒有設為唯讀、媒體可以寫入，再儲存一次。";
    switch (failure) {
    case WriteFailure::ReadOnly:
        reason = u"這個檔案或它所在的媒體是唯讀的";
        todo = u"光碟無法寫入：請把整個資料夾複製到硬碟，在那裡編輯後再燒錄；其他媒體請取消檔案的"
               u"唯讀屬性。";
        break;
    // Returns at once because its English first line has an ending of its own, which the shared
    // return below does not write.
    case WriteFailure::ReadOnlyMedium:
        return joinLines({u"Unable to write to " + Text(path) + u": the disc cannot be written",
                          u"無法儲存設定：這片光碟（或唯讀的媒體）無法寫入。",
                          u"檔案：" + Text(path), u"設定檔沒有改變。",
                          u"請把整個資料夾複製到硬碟，在那裡編輯後再燒錄或複製到新的媒體。"});
    case WriteFailure::AccessDenied:
        reason = u"你沒有寫入這個檔案的權限";
        todo = u"請用有權限的帳號編輯，或把整個資料夾複製到你自己的資料夾再編輯。";
        break;
    case WriteFailure::DiskFull:
        reason = u"媒體上沒有足夠的空間";
        todo = u"請騰出一些空間後再儲存一次。";
        break;
    case WriteFailure::InUse:
        reason = u"另一個程式正在使用這個檔案";
        todo = u"請關閉正在使用 Launcher.ini 的程式，再儲存一次。";
        break;
    case WriteFailure::NotAFile:
        reason = u"這個位置不是一般的檔案";
        todo = u"請移除佔用 Launcher.ini 這個名稱的資料夾或裝置，再儲存一次。";
        break;
    case WriteFailure::LinkLeavesFolder:
        reason = u"這個檔案是一個連結，指向它所在資料夾以外的檔案";
        todo = u"為了保護你的其他檔案，儲存不會寫到媒體的資料夾以外：請把這個連結換成真正的檔案，"
               u"再儲存一次。";
        break;
    // There is no default case: a new WriteFailure value without a case here would leave `reason`
    // empty, and the message would show nothing between its colon and full stop.
    case WriteFailure::None:
    case WriteFailure::Other:
        reason = u"系統無法寫入這個檔案";
        break;
    }
    return joinLines({u"Unable to write to " + Text(path), u"無法儲存設定：" + reason + u"。",
                      u"檔案：" + Text(path), u"設定檔沒有改變。", todo});
}

Text readOnlyMediumNotice(TextView path)
{
    return joinLines(
        {u"The disc cannot be written: changes made here cannot be saved",
         u"這片光碟（或唯讀的媒體）無法寫入：在編輯器中所做的變更無法儲存在這裡。",
         u"檔案：" + Text(path),
         u"要修改設定，請把整個資料夾複製到硬碟，在那裡編輯後再燒錄或複製到新的媒體。"});
}

Text writeRefusedMessage(TextView path, TextView reason)
{
    return joinLines(
        {u"Unable to write to " + Text(path), reason, u"檔案：" + Text(path), u"設定檔沒有改變。"});
}

Text saveLockMessage(TextView path)
{
    return joinLines({u"Unable to write to " + Text(path),
                      u"無法儲存設定：另一個程式正在儲存同一個設定檔。", u"檔案：" + Text(path),
                      u"設定檔沒有改變。", u"請等一下再儲存一次。"});
}

Text unserialisedSaveNotice(TextView path, TextView lockPath)
{
    // The save did succeed, so this text lacks the "Unable to write to" line and opens with the
    // success.
    return joinLines(
        {u"設定已儲存，但儲存時無法鎖定 " + Text(lockPath) +
             u"（媒體不支援鎖定，或無法建立或寫入這個檔案），所以沒有等候其他程式的儲存。",
         u"檔案：" + Text(path),
         u"如果另一個啟動程式或 INI 編輯器剛好也在儲存這個設定檔，其中一方的變更可能"
         u"遺失：請確認只有一個程式在編輯，再打開「INI 編輯器」檢查設定。"});
}

Text lineBreakRefusal(TextView key)
{
    return u"無法儲存設定：" + Text(key) +
           u" 的內容含有換行，設定檔的一行放不下。請刪除換行後再儲存。";
}

Text undecodableLineRefusal(TextView key, std::size_t lineNumber)
{
    return u"無法儲存設定：" + Text(key) +
           u" 需要 Big5 沒有的字，必須把檔案改存成 Unicode，但檔案第 " +
           decimalText(std::int64_t(lineNumber)) +
           u" 行含有不是 Big5 文字的位元組，轉換會遺失它們。請用記事本把 Launcher.ini 另存為 "
           u"Unicode "
           u"後再儲存。";
}

Text lineEndSwallowedRefusal(TextView key)
{
    return u"無法儲存設定：檔案含有不是 Big5 文字的位元組，Windows "
           u"會把緊接在後的換行當成文字的一部分，"
           u"把兩行讀成一行；這時寫入 " +
           Text(key) +
           u" 會改變 Windows 讀到的另一個設定。請用記事本把 Launcher.ini 另存為 Unicode "
           u"後再儲存。";
}

Text tooLargeRefusal(std::uint64_t limit)
{
    return u"無法儲存設定：這個檔案比任何設定檔都大（上限 " + megabytes(limit) +
           u"），可能不是設定檔，所以不會改寫它。請移走它，再儲存一次。";
}

// `path` is the picture, but the remedy depends on settingsFilePath(): choosing another cover
// means saving Launcher.ini, whether or not the picture itself can be written.
Text coverReadMessage(TextView path, ReadOutcome outcome, std::uint64_t limit)
{
    return joinLines({u"Cannot open file " + Text(path),
                      u"無法開啟封套圖片：" + readReason(outcome, limit) + u"。",
                      u"設定：Launcher.ini 的 [Frame] 區段的 CoverPic",
                      whatTheViewerCanDo(settingsFilePath(),
                                         u"請在「INI 編輯器」中重新選擇封套圖片（JPEG 檔）。",
                                         u"影片仍然可以播放。")});
}

Text coverNetworkMessage(TextView path)
{
    return joinLines({u"Cannot open file " + Text(path),
                      u"無法開啟封套圖片：它是網路位置或系統的裝置路徑。封套圖片不會從這樣的位置讀"
                      u"取，因為開啟網路上的檔案會把這台電腦的登入資訊送給那台主機。",
                      u"設定：Launcher.ini 的 [Frame] 區段的 CoverPic",
                      u"請把封套圖片複製到光碟或隨身碟的資料夾裡，再在「INI 編輯器」中重新選擇。"});
}

Text coverDecodeDetails(TextView path, JpegProblem problem)
{
    // `cause` and `remedy` test the problem in the same order and must stay in step. Any problem
    // other than TooLarge and Unsupported counts as an incomplete picture in both.
    const TextView cause =
        problem == JpegProblem::TooLarge
            ? TextView(u"封套圖片太大（像素太多，或解碼需要的記憶體太多），無法顯示。")
        : problem == JpegProblem::Unsupported
            ? TextView(u"封套圖片是本程式無法顯示的 JPEG 格式（例如每個取樣 12 或 16 位元，"
                       u"或無失真 JPEG），只能顯示一般的 8 位元 JPEG 圖片。")
            : TextView(u"封套圖片不是完整的 JPEG 圖片，無法顯示。");
    const TextView remedy =
        problem == JpegProblem::TooLarge
            ? TextView(u"請把圖片縮小（例如 2000 × 2000 像素以內），或在「INI 編輯器」中選擇另一張 "
                       u"JPEG 圖片。")
        : problem == JpegProblem::Unsupported
            ? TextView(
                  u"請把圖片另存為一般的 JPEG 圖片，或在「INI 編輯器」中選擇另一張 JPEG 圖片。")
            : TextView(u"請在「INI 編輯器」中選擇另一張 JPEG 圖片。");
    return joinLines({Text(cause), u"檔案：" + Text(path),
                      u"設定：Launcher.ini 的 [Frame] 區段的 CoverPic",
                      whatTheViewerCanDo(settingsFilePath(), remedy, u"影片仍然可以播放。")});
}

Text titleFromExecutableName(TextView fileName)
{
    // Without a full stop find gives npos and substr takes the whole name. A name such as ".exe"
    // has an empty stem and gives an empty title.
    const TextView stem = fileName.substr(0, fileName.find(u'.'));
    if (stem.empty())
        return Text();
    Text title(stem);
    for (std::size_t i = 1; i < title.size(); ++i) {
        // Letters of every script that has cases, as the title's other rules fold them.
        const char16_t c = title[i];
        // In these ranges the small letter lies 32 above the capital: 0x410 becomes 0x430. 0xD7 is
        // the multiplication sign and 0x3A2 is unassigned, so both stay out. The Cyrillic capitals
        // from 0x400 to 0x40F lie 80 below their small letters: 0x401 becomes 0x451.
        if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
            (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F) ||
            (c >= 0xFF21 && c <= 0xFF3A))
            title[i] = char16_t(c + 32);
        else if (c >= 0x400 && c <= 0x40F)
            title[i] = char16_t(c + 80);
    }
    return title;
}

Text withFullStop(TextView message)
{
    // npos is the largest value, so min turns "no line break" into the message's length; the
    // substr below then starts at the very end, which is allowed and gives an empty rest.
    const std::size_t firstLineEnd = std::min(message.find(u'\n'), message.size());
    Text text(message.substr(0, firstLineEnd));
    // Compares code units: "2" (0x32) gets a full stop, while "." (0x2E) and "!" (0x21) do not.
    if (!text.empty() && text.back() > u'.')
        text += u'.';
    text += message.substr(firstLineEnd);
    return text;
}

Text errorReportText(const std::exception& error)
{
    // A pointer cast gives null on a mismatch instead of throwing, so each test falls through to
    // the next.
    if (const auto* launcherError = dynamic_cast<const LauncherError*>(&error))
        return launcherError->message();
    // The what() of bad_alloc differs between standard libraries, so a fixed text stands in for
    // it.
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return u"Out of memory";
    return textFromUtf8(error.what());
}
