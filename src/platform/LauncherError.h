#pragma once

#include <QString>

#include <exception>

// The one error type of the program: it carries the message the user is shown, already in the
// program's own words. Library code throws it; only the application object's guard catches it.
class LauncherError : public std::exception
{
public:
    explicit LauncherError(QString message) : text(std::move(message)), utf8(text.toUtf8()) {}

    const QString& message() const noexcept { return text; }
    const char* what() const noexcept override { return utf8.constData(); }

private:
    QString text;
    QByteArray utf8;
};
