#include "LaunchCommands.h"

#include "CommandLine.h"
#include "Files.h"
#include "IniFile.h"
#include "Messages.h"
#include "ShellOpen.h"

namespace {

constexpr TextView frame = u"Frame";

// A path with "." and ".." segments taken out, as a player given it from another folder needs it.
Text cleanPath(TextView path, char16_t separator)
{
    std::vector<Text> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(separator, start);
        if (end == TextView::npos)
            end = path.size();
        const TextView part = path.substr(start, end - start);
        if (part == u"..") {
            if (!parts.empty() && !parts.back().empty() && parts.back() != u"..")
                parts.pop_back();
        } else if (part != u"." && !(part.empty() && !parts.empty())) {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    Text cleaned;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            cleaned += separator;
        cleaned += parts[i];
    }
    if (cleaned.empty())
        cleaned += separator;
    return cleaned;
}

// Why a code failed, in a few words, for the second line of a message.
Text reasonFor(int code)
{
    switch (code) {
    case 2:
        return u"找不到這個檔案";
    case 3:
        return u"找不到檔案所在的資料夾";
    case 5:
        return u"系統拒絕存取這個檔案（可能沒有執行權限，或所在的媒體不允許執行程式）";
    case 0:
    case 8:
        return u"記憶體或系統資源不足";
    case 11:
        return u"這個檔案不是這台電腦可以執行的程式";
    case 26:
        return u"這個檔案正被其他程式使用";
    case 27:
    case 31:
        return u"這台電腦沒有可以開啟這個檔案的應用程式";
    case 28:
    case 29:
    case 30:
        return u"與播放程式的溝通沒有完成";
    case 32:
        return u"找不到這個程式需要的程式庫";
    default:
        return u"無法開啟這個檔案";
    }
}

// Whether a program path is a name alone, without a folder or drive.
bool isBareName(TextView path, System system)
{
    const TextView separators = system == System::Windows ? TextView(u"\\/:") : TextView(u"/");
    return !path.empty() && path.find_first_of(separators) == TextView::npos;
}

// Whether a movie path names something other than a file: a stream or a disc's address.
bool isAddress(TextView path)
{
    return path.find(u"://") != TextView::npos;
}

// The section a plan's key was read from: a player path comes from the system's own section where
// that has the key.
Text sectionOf(const LaunchPlan& plan)
{
    if (plan.section != u"Player")
        return plan.section;
    const FileContent file =
        readFileGiven(plan.programFolder + u"Launcher.ini", TIniFile::maxFileSize);
    const Text own = playerPathSection(plan.system);
    return file.outcome == ReadOutcome::Read && IniContent(file.bytes).value(own, plan.key)
               ? own
               : plan.section;
}

// What the viewer pressed, as messages name it: the player's button, or the ▶.
Text pressedName(const LaunchPlan& plan)
{
    return plan.playBar ? Text(u"▶") : actionName(plan.action);
}

// The player key of an action's path.
Text playerKeyOf(TLaunchAction action)
{
    return action == laPowerDVD ? u"PowerDVD_Path"
           : action == laGDivX  ? u"GDivX_Path"
                                : u"WMP_Path";
}

} // namespace

Text ShellErrorText(int code)
{
    switch (code) {
    case 0:
        return u"The operating system is out of memory or resources.";
    case 2:
        return u"The specified file was not found.";
    case 3:
        return u"The specified path was not found.";
    case 5:
        return u"The operating system denied access to the specified file.";
    case 8:
        return u"There was not enough memory to complete the operation.";
    case 11:
        return u"The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).";
    case 26:
        return u"A sharing violation occurred.";
    case 27:
        return u"The filename association is incomplete or invalid.";
    case 28:
        return u"The DDE transaction could not be completed because the request timed out.";
    case 29:
        return u"The DDE transaction failed.";
    case 30:
        return u"The DDE transaction could not be completed because other DDE transactions were "
               u"being processed.";
    case 31:
        return u"There is no application associated with the given filename extension.";
    case 32:
        return u"The specified dynamic-link library was not found.";
    default:
        return Text();
    }
}

Text actionName(TLaunchAction action)
{
    switch (action) {
    case laPowerDVD:
        return u"Cyberlink PowerDVD";
    case laGDivX:
        return u"Global DivX Player";
    case laWMP:
        return u"Windows Media Player";
    case laSystemPack:
        break;
    }
    return u"安裝系統套件";
}

std::optional<TLaunchAction> firstEnabledPlayer(bool powerDVD, bool gDivX, bool wmp)
{
    if (powerDVD)
        return laPowerDVD;
    if (gDivX)
        return laGDivX;
    if (wmp)
        return laWMP;
    return std::nullopt;
}

Text playlistEntry(TextView programFolder, TextView moviePath, System system)
{
    const Text movie = nativeSettingsPath(programFolder, moviePath, system);
    if (movie.empty() || isAbsolutePath(movie, system) || isAddress(movie))
        return movie;
    return cleanPath(Text(programFolder) + movie, system == System::Windows ? u'\\' : u'/');
}

// The movie as the player gets it: as the settings hold it, but for a path that begins with "-",
// which a player would take for an option (MoviePath=-v.avi, or "-rf x.avi"). That one is
// named from the program folder, where the player runs: "./-v.avi", the same file.
Text movieArgument(const Text& movie, System system)
{
    if (movie.empty() || movie.front() != u'-')
        return movie;
    return (system == System::Windows ? u".\\" : u"./") + movie;
}

namespace {

// Whether a player setting that names no file holds a program's path with arguments after it
// ("C:\...\vlc.exe" --fullscreen, /usr/bin/vlc -f): it starts with a quote (a value quoted whole
// has lost its quotes when it was read), or a part of it before a blank is a file.
bool holdsArguments(TextView written, TextView resolved)
{
    if (isFile(resolved) || pathExists(resolved))
        return false;
    if (!written.empty() && written.front() == u'"')
        return true;
    for (std::size_t blank = resolved.find(u' '); blank != TextView::npos;
         blank = resolved.find(u' ', blank + 1))
        if (isFile(resolved.substr(0, blank)))
            return true;
    return false;
}

} // namespace

LaunchPlan planLaunch(TLaunchAction action, const PlayerPaths& paths, TextView programFolder,
                      TextView playlistPath, System system, bool playBar)
{
    LaunchPlan plan;
    plan.action = action;
    plan.playBar = playBar;
    plan.system = system;
    plan.programFolder = Text(programFolder);
    plan.workingFolder = Text(programFolder);
    if (action == laSystemPack) {
        const Text separator = system == System::Windows ? u"\\" : u"/";
        // A fixed place of the medium, which no setting names.
        plan.workingFolder = Text(programFolder) + u"System_Pack" + separator;
        // Linux runs the medium's Linux setup program, systempack, beside the Windows one; a
        // medium that has only systempack.exe (older ones held a Linux program under that name)
        // has that one run.
        const Text linuxSetup = plan.workingFolder + u"systempack";
        plan.command = {system == System::Linux && isFile(linuxSetup)
                            ? linuxSetup
                            : plan.workingFolder + u"systempack.exe",
                        {}};
        plan.resolved = plan.command.file;
        return plan;
    }

    const Text movie = nativeSettingsPath(programFolder, paths.moviePath, system);
    const Text& player = action == laPowerDVD ? paths.powerDVDPath
                         : action == laGDivX  ? paths.gDivXPath
                                              : paths.wmpPath;
    const Text playerKey = playerKeyOf(action);

    // A movie that is not there would start a player that shows nothing, or ends at once.
    const Text movieResolved = resolvedSettingsPath(programFolder, movie, system);
    if (!isAddress(movie) && !isFile(movieResolved)) {
        const bool folder = !movie.empty() && pathExists(movieResolved);
        plan.written = paths.moviePath;
        plan.resolved = movieResolved;
        plan.section = Text(frame);
        plan.key = u"MoviePath";
        plan.refusal = joinLines(
            {ShellErrorText(ShellResult::FileNotFound),
             u"按下「" + pressedName(plan) + u"」時無法播放：" +
                 (movie.empty() ? Text(u"沒有設定影片檔。")
                  : folder      ? Text(u"影片的位置是一個資料夾，不是影片檔。")
                                : Text(u"找不到影片檔。")),
             movie.empty() ? Text()
                           : u"檔案：" + movieResolved + u"（設定值「" + paths.moviePath + u"」）",
             u"設定：Launcher.ini 的 [Frame] 區段的 MoviePath",
             whatTheViewerCanDo(
                 Text(programFolder) + u"Launcher.ini",
                 u"請確認影片檔在光碟或隨身碟上，或在「INI 編輯器」中重新選擇影片。",
                 u"這片光碟或隨身碟上沒有可播放的影片，它的設定也無法修改：請確認放入的是這部"
                 u"影片的光碟或隨身碟，或向影片的發行者詢問。")});
        return plan;
    }

    if (player.empty() || namesOtherSystemsProgram(programFolder, player, system)) {
        // The publisher cannot know which player a viewer has: the system's own opens the movie.
        // The setting at fault, should that fail too, is the player's, not the movie's.
        plan.command = {movieResolved, {}, true};
        plan.written = paths.moviePath;
        plan.resolved = movieResolved;
        plan.section = u"Player";
        plan.key = playerKey;
        return plan;
    }

    const Text file = nativeSettingsPath(programFolder, player, system);
    plan.written = player;
    plan.section = u"Player";
    plan.key = playerKey;
    plan.lookedUp = system == System::Windows && isBareName(file, system);
    if (plan.lookedUp) {
        plan.resolved = findProgram(file);
        if (plan.resolved.empty())
            plan.resolved = file;
    } else {
        plan.resolved = resolvedSettingsPath(programFolder, file, system);
    }
    // The setting holds the player's file and nothing else: a folder (which Windows would open in
    // a window of its own, saying nothing) and a path with arguments are refused, saying so.
    const Text setting = u"設定：Launcher.ini 的 [" + sectionOf(plan) + u"] 區段的 " + plan.key;
    const Text mustHold =
        u"這個設定只能是播放程式檔案的路徑，不加引號，也不加參數（例如 " +
        Text(system == System::Windows ? u"C:\\Program Files\\VideoLAN\\VLC\\vlc.exe"
                                       : u"/usr/bin/vlc") +
        u"）：請在「INI 編輯器」中重新選擇「" + actionName(action) + u"」的播放程式。";
    if (!plan.lookedUp && pathExists(plan.resolved) && !isFile(plan.resolved)) {
        plan.refusal = joinLines({ShellErrorText(ShellResult::NoAssociation),
                                  u"按下「" + pressedName(plan) +
                                      u"」時無法啟動播放程式：這個位置是一個資料夾，不是程式。",
                                  u"檔案：" + plan.resolved, setting, mustHold});
        return plan;
    }
    if (!plan.lookedUp && holdsArguments(player, plan.resolved)) {
        plan.refusal =
            joinLines({ShellErrorText(ShellResult::FileNotFound),
                       u"按下「" + pressedName(plan) +
                           u"」時無法啟動播放程式：設定在程式的路徑之外還寫了引號或參數，"
                           u"沒有這個名稱的檔案。",
                       u"設定的內容：" + plan.written, setting, mustHold});
        return plan;
    }
    if (action == laPowerDVD) {
        plan.command = {file, Text(playlistPath)};
        plan.playlistEntry = playlistEntry(programFolder, paths.moviePath, system);
    } else {
        plan.command = {file, movieArgument(movie, system)};
    }
    // cmd.exe expands "%" and reads on after a quote also inside quotes: a batch file is not
    // given an argument that it would run as commands of its own.
    if (system == System::Windows && runsThroughCommandInterpreter(plan.resolved) &&
        !isPlainForCommandInterpreter(plan.command.parameters)) {
        plan.refusal = joinLines(
            {ShellErrorText(ShellResult::AccessDenied),
             u"按下「" + actionName(action) +
                 u"」時無法啟動播放程式：它是批次檔，由命令提示字元（cmd.exe）執行，而要交給它的" +
                 u"路徑含有 %、!、引號或換行，命令提示字元會把它們當成指令的一部分。",
             u"路徑：" + plan.command.parameters, u"檔案：" + plan.resolved,
             u"設定：Launcher.ini 的 [" + sectionOf(plan) + u"] 區段的 " + plan.key,
             u"請改用播放程式本身（.exe），或把影片檔改名，不用 %、! 和引號。"});
    }
    return plan;
}

Text launchResultMessage(const LaunchPlan& plan, int code)
{
    const Text sentence = ShellErrorText(code);
    if (sentence.empty())
        return Text();
    const Text settings = plan.programFolder + u"Launcher.ini";
    // A program refused on a medium that may run none is refused for that, not for its own rights.
    const bool mediumRunsNothing = code == ShellResult::AccessDenied && isFile(plan.resolved) &&
                                   !plan.command.asDocument && !mayRunProgramsFrom(plan.resolved);
    const Text reason = mediumRunsNothing
                            ? Text(u"這片光碟或隨身碟不允許執行程式（它掛載成不能執行程式）")
                            : reasonFor(code);
    Text what;
    Text todo;
    Text file = u"檔案：" + plan.resolved;
    if (plan.action == laSystemPack) {
        what = u"無法執行系統套件的安裝程式：" + reason + u"。";
        // The setup program that was tried; Linux looks for its own before the Windows one.
        const std::size_t slash = plan.command.file.find_last_of(u"/\\");
        const Text name =
            slash == Text::npos ? plan.command.file : plan.command.file.substr(slash + 1);
        const Text lookedFor =
            plan.system == System::Linux ? Text(u"systempack 或 systempack.exe") : name;
        todo = code == ShellResult::FileNotFound || code == ShellResult::PathNotFound
                   ? u"這片光碟或隨身碟上沒有 System_Pack 資料夾裡的 " + lookedFor +
                         u"：請向影片的發行者詢問。"
               : mediumRunsNothing
                   ? u"請把 System_Pack 資料夾複製到這台電腦上，再執行其中的 " + name + u"。"
                   : Text();
    } else if (plan.command.asDocument) {
        what = u"按下「" + pressedName(plan) + u"」時，沒有設定這台電腦可用的播放程式，" +
               u"用系統預設的播放程式開啟影片也失敗了：" + reason + u"。";
        todo = whatTheViewerCanDo(
            settings,
            u"請在這台電腦上安裝影片播放程式（例如 VLC），或在「INI 編輯器」中為「" +
                actionName(plan.action) + u"」選擇播放程式。",
            u"請在這台電腦上安裝可以播放這部影片的播放程式（例如 VLC），"
            u"再按一次。");
        if (!plan.written.empty() && plan.written != plan.resolved)
            file += u"（設定值「" + plan.written + u"」）";
        return joinLines({sentence, what, file,
                          u"設定：Launcher.ini 的 [" + sectionOf(plan) + u"] 區段的 " + plan.key +
                              u"（沒有這台電腦可用的播放程式）",
                          todo});
    } else if (plan.lookedUp && code == ShellResult::FileNotFound) {
        what = u"按下「" + pressedName(plan) + u"」時無法啟動播放程式：這台電腦上找不到" +
               u"這個程式。只有名稱的程式會在系統的程式資料夾和 PATH 中尋找，不會在光碟或隨身碟" +
               u"的資料夾裡尋找。";
        todo = u"光碟或隨身碟上的播放程式請寫成「.\\" + plan.written +
               u"」，或在「INI 編輯器」中重新選擇「" + actionName(plan.action) +
               u"」的播放程式，或取消勾選它。";
    } else {
        const bool folder = pathExists(plan.resolved) && !isFile(plan.resolved);
        what = u"按下「" + pressedName(plan) + u"」時無法啟動" +
               (plan.playBar ? u"「" + actionName(plan.action) + u"」的" : Text()) + u"播放程式：" +
               (folder ? Text(u"這個位置是一個資料夾，不是程式") : reason) + u"。";
        todo = whatTheViewerCanDo(
            settings,
            u"請在「INI 編輯器」中重新選擇「" + actionName(plan.action) +
                u"」的播放程式，或取消勾選它。",
            u"這片光碟或隨身碟的設定無法修改：請改按其他播放按鈕，或用這台電腦上的播放程式直接開啟"
            u"影片檔。");
    }
    if (!plan.written.empty() && plan.written != plan.resolved)
        file += u"（設定值「" + plan.written + u"」）";
    const Text setting =
        plan.key.empty() ? Text()
                         : u"設定：Launcher.ini 的 [" + sectionOf(plan) + u"] 區段的 " + plan.key;
    return joinLines({sentence, what, file, setting, todo});
}
