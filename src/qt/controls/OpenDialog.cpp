#include "OpenDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTreeView>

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

    // Times, sizes and folders in the interface's language, not the system's: Qt's model formats
    // times with the system's locale, whose Traditional Chinese time pattern holds a day period
    // Qt 6.4 cannot write (a stray "B"), and its translation lacks the word for a folder.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3)
            return QSortFilterProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case 1:
            return files->isDir(source) ? QString() : OpenDialog::shownSize(files->size(source));
        case 2:
            if (files->isDir(source))
                return QStringLiteral("資料夾");
            return QSortFilterProxyModel::data(index, role);
        default:
            return OpenDialog::shownTime(files->lastModified(source));
        }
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

const QLocale& interfaceLocale()
{
    static const QLocale locale(QLocale::Chinese, QLocale::TraditionalChineseScript,
                                QLocale::Taiwan);
    return locale;
}

// The dialog's list of files in detail: the name takes the room the other columns leave, and they
// are as wide as their widest value, so that none is cut.
void fitColumns(QFileDialog& dialog)
{
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list)
        return;
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
}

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

QString OpenDialog::confirmedPath(Kind kind, const QString& typed, const QString& selected,
                                  const QString& defaultExt)
{
    const QFileInfo file(selected);
    if (kind == Kind::Program && !typed.isEmpty() && !typed.contains(u'/') && !file.exists() &&
        !file.isSymLink())
        return typed;
    return withDefaultExt(file.absoluteFilePath(), defaultExt);
}

QString OpenDialog::shownTime(const QDateTime& time)
{
    return time.isValid() ? interfaceLocale().toString(time, QStringLiteral("yyyy/M/d AP h:mm"))
                          : QString();
}

QString OpenDialog::shownSize(qint64 bytes)
{
    // Qt writes "byte" below a kilobyte, whatever the language.
    if (bytes < 1024)
        return QStringLiteral("%1 位元組").arg(bytes);
    return interfaceLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

bool OpenDialog::Execute(QWidget* parent)
{
    scripted().last = Request{DefaultExt, FileName, Title, InitialDir, Lists};
    if (scripted().armed) {
        scripted().armed = false;
        const auto answer = std::exchange(scripted().answer, std::nullopt);
        if (!answer)
            return false;
        FileName = confirmedPath(
            Lists, *answer, QFileInfo(QDir(InitialDir), *answer).absoluteFilePath(), DefaultExt);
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
    auto* listed = new ListedFiles(Lists, &dialog);
    dialog.setProxyModel(listed);
    fitColumns(dialog);
    // Wide enough for the columns' whole values beside a file name of some length.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(760, 440)));
    if (Lists != Kind::AnyFile) {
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
    // What the user typed in the file name box, to tell a bare program name from a path.
    const auto* typed = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    FileName = confirmedPath(Lists, typed ? typed->text().trimmed() : QString(),
                             dialog.selectedFiles().constFirst(), DefaultExt);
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
