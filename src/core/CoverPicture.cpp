#include "CoverPicture.h"

#include "Files.h"
#include "LauncherError.h"
#include "Messages.h"

std::shared_ptr<JpegImage> readCoverPicture(TextView path)
{
    if (path.empty())
        return nullptr;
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
