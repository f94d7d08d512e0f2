#include "CoverPicture.h"

#include "Files.h"
#include "LauncherError.h"
#include "LauncherSettings.h"
#include "Messages.h"
#include "ProgramFolder.h"

std::shared_ptr<JpegImage> readCoverPicture(TextView path)
{
    if (path.empty())
        return nullptr;
    // The cover is opened at start, before the viewer does anything: never from the network (on
    // Windows the open alone sends the host the user's sign-in response). A medium that itself
    // runs from a share reads its own cover there.
    const Text folder = programFolder();
    if (namesNetworkOrDevicePath(path) &&
        (folder.empty() || path.substr(0, folder.size()) != folder))
        throw LauncherError(coverNetworkMessage(path));
    FileContent file = readFileGiven(path, maxCoverFileSize);
    switch (file.outcome) {
    case ReadOutcome::Read:
        return std::make_shared<JpegImage>(std::move(file.bytes),
                                           [where = Text(path)](JpegProblem problem) {
                                               return coverDecodeDetails(where, problem);
                                           });
    case ReadOutcome::Missing:
    case ReadOutcome::Folder:
        return nullptr;
    default:
        throw LauncherError(coverReadMessage(path, file.outcome, maxCoverFileSize));
    }
}
