/*
 * Shows a file-open dialog, or takes an answer planted beforehand, and writes the chosen path back
 * to FileName as an absolute path. Both routes first record the request, so lastRequest tells what
 * was asked even after a cancel. The planted answer lives in one static state shared by all
 * dialogs and serves a single Execute.
 */
#include "OpenDialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
struct Scripted
{
    bool armed = false;
    // No value here means cancel; only `armed` tells that apart from no answer being planted.
    std::optional<QString> answer;
    std::optional<OpenDialog::Request> last;
};

Scripted& scripted()
{
    static Scripted state;
    return state;
}

bool isPattern(const QString& name)
{
    return name.contains(u'*') || name.contains(u'?');
}
} // namespace

bool OpenDialog::Execute(QWidget* parent)
{
    scripted().last = Request{DefaultExt, FileName, Title};
    if (scripted().armed) {
        scripted().armed = false;
        const auto answer = std::exchange(scripted().answer, std::nullopt);
        if (!answer)
            return false;
        FileName = QFileInfo(*answer).absoluteFilePath();
        return true;
    }

    QFileDialog dialog(parent);
    if (!Title.isEmpty())
        dialog.setWindowTitle(Title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(DefaultExt);
    // A pattern such as *.txt becomes the filter, while a plain name is preselected.
    if (isPattern(FileName))
        dialog.setNameFilter(FileName);
    else if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
    return true;
}

void OpenDialog::setNextAnswer(std::optional<QString> answer)
{
    scripted().armed = true;
    scripted().answer = std::move(answer);
}

std::optional<OpenDialog::Request> OpenDialog::lastRequest()
{
    return scripted().last;
}
