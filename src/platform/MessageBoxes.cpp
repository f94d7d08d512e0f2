#include "MessageBoxes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace {
MessageSink& sink()
{
    static MessageSink current;
    return current;
}

void show(MessageKind kind, const QString& text)
{
    const QString caption = applicationTitle();
    if (sink()) {
        sink()(kind, caption, text);
        return;
    }
    // No parent: the box is centred on the screen, as the launcher window has no frame to
    // centre it on, and application-modal so the launcher waits until it is closed.
    QMessageBox box(kind == MessageKind::ErrorReport ? QMessageBox::Critical : QMessageBox::NoIcon,
                    caption, text, QMessageBox::Ok);
    box.exec();
}
} // namespace

QString titleFromExecutableName(const QString& fileName)
{
    const QString stem = fileName.section(u'.', 0, 0);
    if (stem.isEmpty())
        return stem;
    return stem.left(1) + stem.mid(1).toLower();
}

QString applicationTitle()
{
    return titleFromExecutableName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

QString withFullStop(const QString& message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void showErrorReport(const QString& message)
{
    show(MessageKind::ErrorReport, withFullStop(message));
}

void showPlainMessage(const QString& text)
{
    show(MessageKind::Plain, text);
}

void setMessageSink(MessageSink newSink)
{
    sink() = std::move(newSink);
}
