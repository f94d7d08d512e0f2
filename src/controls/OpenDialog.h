#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QWidget;

// A file-open dialog kept by a form and shown on demand: the caller sets the default extension
// and the initial file name, which may be a wildcard pattern (then only matching files are listed
// at first), and reads back the full path the user confirmed. The named file need not exist.
class OpenDialog : public QObject
{
    Q_OBJECT

public:
    explicit OpenDialog(QObject* parent = nullptr) : QObject(parent) {}

    QString DefaultExt;
    QString FileName;
    // The dialog's caption: what the user is asked to pick.
    QString Title;

    // Shows the dialog; true, with FileName the full path, when the user confirmed a file.
    bool Execute(QWidget* parent);

    // Tests answer the next dialog instead of a user: a path confirms it, no value cancels. The
    // request the dialog would have been shown with is kept for them to look at.
    struct Request
    {
        QString defaultExt;
        QString fileName;
        QString title;
    };
    static void setNextAnswer(std::optional<QString> answer);
    static std::optional<Request> lastRequest();
};
