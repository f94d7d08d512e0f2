#include "OpenDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSettings>
#include <QSortFilterProxyModel>

namespace {
struct Scripted
{
    bool armed = false;
    std::optional<QString> answer;
    std::optional<OpenDialog::Request> last;
};

Scripted& scripted()
{
    static Scripted state;
    return state;
}

// Decides what the dialog lists. Name patterns cannot say "a file this user may run", and they
// match the letter case as written, so the dialog's own file list is filtered here instead.
class ListedFiles : public QSortFilterProxyModel
{
public:
    ListedFiles(OpenDialog::Kind kind, QObject* parent) : QSortFilterProxyModel(parent), kind(kind)
    {
    }

    void showAll(bool all)
    {
        if (all == everything)
            return;
        everything = all;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (everything || !files)
            return true;
        return OpenDialog::listsAtFirst(kind, files->fileInfo(files->index(row, 0, parent)));
    }

private:
    OpenDialog::Kind kind;
    bool everything = false;
};

QString typeName(OpenDialog::Kind kind)
{
    switch (kind) {
    case OpenDialog::Kind::Picture:
        return QStringLiteral("JPEG 圖片");
    case OpenDialog::Kind::Program:
        return QStringLiteral("程式");
    case OpenDialog::Kind::Movie:
        return QStringLiteral("影片");
    case OpenDialog::Kind::AnyFile:
        break;
    }
    return QStringLiteral("所有檔案");
}
} // namespace

bool OpenDialog::listsAtFirst(Kind kind, const QFileInfo& file)
{
    if (file.isDir())
        return true;
    const QString extension = file.suffix().toLower();
    switch (kind) {
    case Kind::Picture:
        return file.isFile() && QStringList{"jpg", "jpeg", "jpe", "jfif"}.contains(extension);
    case Kind::Program:
        return file.isFile() && file.isExecutable();
    case Kind::Movie: {
        static const QStringList movies{"avi",  "divx", "mp4", "m4v", "mkv",  "webm", "mov", "mpg",
                                        "mpeg", "m2v",  "vob", "ts",  "m2ts", "mts",  "wmv", "asf",
                                        "flv",  "ogv",  "ogm", "3gp", "rm",   "rmvb"};
        return file.isFile() && movies.contains(extension);
    }
    case Kind::AnyFile:
        break;
    }
    return true;
}

QString OpenDialog::withDefaultExt(const QString& path, const QString& defaultExt)
{
    const QFileInfo file(path);
    if (defaultExt.isEmpty() || file.exists() || file.isSymLink() || file.fileName().contains(u'.'))
        return path;
    return path + u'.' + defaultExt;
}

bool OpenDialog::Execute(QWidget* parent)
{
    scripted().last = Request{DefaultExt, FileName, Title, InitialDir, Lists};
    if (scripted().armed) {
        scripted().armed = false;
        const auto answer = std::exchange(scripted().answer, std::nullopt);
        if (!answer)
            return false;
        FileName =
            withDefaultExt(QFileInfo(QDir(InitialDir), *answer).absoluteFilePath(), DefaultExt);
        return true;
    }

    // Qt's dialog keeps its last folder and side bar in the user's configuration when it closes.
    // The launcher writes nothing into the home of the computers its disc visits, and every
    // browse starts in the program folder anyway: that state goes to a folder that cannot hold it.
    static const bool stateKeptNowhere = [] {
        for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
        return true;
    }();
    (void)stateKeptNowhere;

    // Qt's own dialog on every desktop: a desktop's dialog would list files by name patterns
    // alone, which cannot pick out programs.
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (!Title.isEmpty())
        dialog.setWindowTitle(Title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (Lists != Kind::AnyFile) {
        auto* listed = new ListedFiles(Lists, &dialog);
        dialog.setProxyModel(listed);
        const QString first = typeName(Lists) + QStringLiteral(" (*)");
        dialog.setNameFilters({first, typeName(Kind::AnyFile) + QStringLiteral(" (*)")});
        connect(&dialog, &QFileDialog::filterSelected, listed,
                [listed, first](const QString& filter) { listed->showAll(filter != first); });
    }
    if (!InitialDir.isEmpty())
        dialog.setDirectory(InitialDir);
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = withDefaultExt(QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath(),
                              DefaultExt);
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
