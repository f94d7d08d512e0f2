#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QDateTime;
class QFileInfo;
class QWidget;

// A file-open dialog kept by a form and shown on demand: the caller says what kind of file is
// picked (which decides what is listed at first), the folder it opens in, and the default
// extension, and reads back the full path the user confirmed. The named file need not exist.
class OpenDialog : public QObject
{
    Q_OBJECT

public:
    explicit OpenDialog(QObject* parent = nullptr) : QObject(parent) {}

    // What the dialog lists at first; a second choice in its list of types shows every file.
    enum class Kind
    {
        AnyFile,
        Picture, // JPEG pictures, whatever the letter case or spelling of their extension
        Program, // files this user may run, whatever their name
        Movie,   // the usual video files
    };

    Kind Lists = Kind::AnyFile;
    QString InitialDir;
    // Added to a confirmed name that has no extension and names no existing file.
    QString DefaultExt;
    QString FileName;
    // The dialog's caption: what the user is asked to pick.
    QString Title;

    // Shows the dialog; true, with FileName the full path, when the user confirmed a file.
    bool Execute(QWidget* parent);

    // Whether `file` is listed at first for `kind`. Folders are always listed.
    static bool listsAtFirst(Kind kind, const QFileInfo& file);

    // A confirmed path as it is returned: unchanged if it names an existing file or has an
    // extension, otherwise with `defaultExt` added.
    static QString withDefaultExt(const QString& path, const QString& defaultExt);

    // What a confirmed answer stands for: `selected`, the full path the dialog made of what the
    // user typed (`typed`), with the default extension where it needs one; but a program typed as
    // a bare name that names nothing in the folder is a command, looked up on PATH when it is
    // started, and stays the name as typed ("mpv").
    static QString confirmedPath(Kind kind, const QString& typed, const QString& selected,
                                 const QString& defaultExt);

    // How the dialog's list shows a file's time and size: whole, in the interface's language
    // (Traditional Chinese), whatever the system's locale, as "2026/1/15 下午 12:34", "76.5 kB"
    // and "148 位元組".
    static QString shownTime(const QDateTime& time);
    static QString shownSize(qint64 bytes);

    // Tests answer the next dialog instead of a user: a path confirms it (a relative one is taken
    // from the initial folder, as the dialog would), no value cancels. The request the dialog
    // would have been shown with is kept for them to look at.
    struct Request
    {
        QString defaultExt;
        QString fileName;
        QString title;
        QString initialDir;
        Kind lists = Kind::AnyFile;
    };
    static void setNextAnswer(std::optional<QString> answer);
    static std::optional<Request> lastRequest();
};
