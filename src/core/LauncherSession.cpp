#include "LauncherSession.h"

#include "Files.h"
#include "Messages.h"
#include "ProgramFolder.h"
#include "ShellOpen.h"
#include "WindowFont.h"

#include <exception>

int LaunchStarter::open(const LaunchCommand& command, TextView workingFolder)
{
    return command.asDocument ? ShellOpenDocument(command.file, workingFolder)
                              : ShellOpen(command.file, command.parameters, workingFolder);
}

bool LaunchStarter::writeList(TextView path, TextView entry)
{
    return writePlaylist(path, entry);
}

Text LaunchStarter::listPath()
{
    return playlistFilePath();
}

namespace {
LaunchStarter& systemStarter()
{
    static LaunchStarter starter;
    return starter;
}

// A double click, a habit from desktop icons, would start the player twice.
constexpr std::chrono::milliseconds doubleClickTime{1000};
} // namespace

LauncherSession::LauncherSession(System system, LaunchStarter* starter)
    : FSystem(system), FStarter(starter ? starter : &systemStarter())
{
}

const LauncherSettings& LauncherSession::load()
{
    LauncherSettings loaded = readLauncherSettings(settingsFilePath(), FSystem);
    loaded.coverPic = coverPathFor(programFolder(), loaded.coverPic, FSystem);
    FSettings = std::move(loaded);
    return FSettings;
}

LaunchOutcome LauncherSession::launch(TLaunchAction action,
                                      std::chrono::steady_clock::time_point now, bool playBar)
{
    LaunchOutcome outcome;
    auto& lastStart = FLastStart[std::size_t(action) % FLastStart.size()];
    if (lastStart && now - *lastStart < doubleClickTime) {
        outcome.ignoredAsDoubleClick = true;
        return outcome;
    }
    const Text folder = programFolder();
    const PlayerPaths paths{FSettings.powerDVDPath, FSettings.gDivXPath, FSettings.wmpPath,
                            FSettings.moviePath};
    const LaunchPlan plan =
        planLaunch(action, paths, folder, FStarter->listPath(), FSystem, playBar);
    if (!plan.refusal.empty()) {
        outcome.message = plan.refusal;
        return outcome;
    }
    // A list that cannot be written is not reported: the player is started all the same.
    if (plan.playlistEntry)
        FStarter->writeList(plan.command.parameters, *plan.playlistEntry);
    outcome.started = plan.command;
    outcome.result = FStarter->open(plan.command, plan.workingFolder);
    if (outcome.result > 32)
        lastStart = now;
    outcome.message = launchResultMessage(plan, outcome.result);
    return outcome;
}

std::optional<TLaunchAction> LauncherSession::playAction() const
{
    return firstEnabledPlayer(FSettings.powerDVD, FSettings.gDivX, FSettings.wmp);
}

SaveOutcome LauncherSession::save(const LauncherSettings& edited,
                                  const AskFunction& askToSaveAnyway)
{
    SaveOutcome outcome;
    const Text folder = programFolder();
    // Settings that will not work on the viewer's computer are saved only when the publisher says
    // so; going back leaves the editor's fields as they are, to be mended.
    outcome.question = settingsWarnings(edited, folder, FSystem);
    if (!outcome.question.empty() && !askToSaveAnyway(outcome.question))
        return outcome;
    // Files on the medium are stored relative to it, so the settings still fit when the medium is
    // mounted elsewhere or in another drive; the launcher keeps the paths as typed, which name the
    // same files.
    LauncherSettings stored = edited;
    stored.moviePath = portableSettingsPath(folder, edited.moviePath, false, FSystem);
    stored.coverPic = portableSettingsPath(folder, edited.coverPic, false, FSystem);
    stored.powerDVDPath = portableSettingsPath(folder, edited.powerDVDPath, true, FSystem);
    stored.gDivXPath = portableSettingsPath(folder, edited.gDivXPath, true, FSystem);
    stored.wmpPath = portableSettingsPath(folder, edited.wmpPath, true, FSystem);
    // A failed write raises here: the launcher keeps what it showed.
    outcome.notice = writeLauncherSettings(settingsFilePath(), stored, FSystem);
    FSettings = edited;
    // The cover is found as the next start will find it, so a relative path typed in the editor
    // shows the same picture now as after a restart.
    FSettings.coverPic = coverPathFor(folder, edited.coverPic, FSystem);
    outcome.saved = true;
    outcome.subsetTitle = edited.frameName;
    return outcome;
}

LauncherSettings LauncherSession::shownInEditor() const
{
    const Text folder = programFolder();
    LauncherSettings shown = FSettings;
    shown.coverPic = shownSettingsPath(folder, FSettings.coverPic, false, FSystem);
    shown.moviePath = shownSettingsPath(folder, FSettings.moviePath, false, FSystem);
    shown.powerDVDPath = shownSettingsPath(folder, FSettings.powerDVDPath, true, FSystem);
    shown.gDivXPath = shownSettingsPath(folder, FSettings.gDivXPath, true, FSystem);
    shown.wmpPath = shownSettingsPath(folder, FSettings.wmpPath, true, FSystem);
    return shown;
}

Text LauncherSession::editorOpeningNotice() const
{
    const Text path = settingsFilePath();
    return isOnReadOnlyMedium(path) ? readOnlyMediumNotice(path) : Text();
}

Text LauncherSession::windowName(TextView applicationTitle) const
{
    if (FSettings.frameName.empty())
        return Text(applicationTitle);
    return FSettings.frameName + u" - " + Text(applicationTitle);
}

Text LauncherSession::coverName() const
{
    if (FSettings.frameName.empty())
        return u"封套";
    return FSettings.frameName + u" 封套";
}

bool LauncherSession::subsetServesFirstPaint(TextView subsetFile, System system)
{
    // Far above the full font's 5 MB; a larger file is no font of ours.
    constexpr std::uint64_t largestFont = 64 * 1024 * 1024;
    const FileContent subset = readFileGiven(subsetFile, largestFont);
    if (subset.outcome != ReadOutcome::Read || subset.bytes.empty())
        return false;
    try {
        const Text title = readLauncherSettings(settingsFilePath(), system).frameName;
        return windowFontSubsetCovers(subset.bytes, title);
    } catch (const std::exception&) {
        return false;
    }
}

SpokenName spokenName(SpokenControl control, std::optional<TLaunchAction> playAction)
{
    const auto playing = [](TLaunchAction action) {
        return SpokenName{actionName(action), u"用 " + actionName(action) + u" 播放影片"};
    };
    switch (control) {
    case SpokenControl::PowerDVD:
        return playing(laPowerDVD);
    case SpokenControl::GDivX:
        return playing(laGDivX);
    case SpokenControl::WMP:
        return playing(laWMP);
    case SpokenControl::SystemPack:
        return {u"安裝系統套件", u"執行系統套件的安裝程式"};
    case SpokenControl::IniEdit:
        return {u"INI 編輯器", u"編輯 Launcher.ini 設定"};
    case SpokenControl::CloseBtn:
        return {u"關閉", u"關閉啟動程式"};
    case SpokenControl::PlayBtn:
        break;
    }
    return {u"播放", playAction ? playing(*playAction).description : Text(u"播放影片")};
}
