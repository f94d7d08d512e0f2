#include "MessageBoxes.h"

#include "Messages.h"
#include "QtText.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

namespace {
MessageSink& sink()
{
    static MessageSink current;
    return current;
}

QuestionSink& questionSink()
{
    static QuestionSink current;
    return current;
}

bool isWaylandPlatform()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// The window a message belongs to: the modal dialog that is open, else the window that has the
// focus, else the first visible window.
QWidget* ownerWidget()
{
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    if (!owner) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && !widget->isMinimized()) {
                owner = widget;
                break;
            }
        }
    }
    return owner ? owner->window() : nullptr;
}

QWindow* ownerWindow()
{
    QWidget* owner = ownerWidget();
    return owner ? owner->windowHandle() : nullptr;
}

// A Wayland compositor places windows itself and cannot be told a screen position; it opens
// the box over the window it belongs to, the editor while that is open, else the launcher.
void belongToOwner(QMessageBox& box)
{
    if (!isWaylandPlatform())
        return;
    if (QWindow* owner = ownerWindow()) {
        box.winId();
        box.windowHandle()->setTransientParent(owner);
    }
}

void show(MessageKind kind, const QString& text)
{
    const QString caption = applicationTitle();
    if (sink()) {
        sink()(kind, caption, text);
        return;
    }
    // Centred over the window it belongs to (on a large screen the screen's centre may be far
    // from it) and inside the screen; application-modal, so the launcher waits until it is closed.
    QMessageBox box(kind == MessageKind::ErrorReport ? QMessageBox::Critical : QMessageBox::NoIcon,
                    caption, text, QMessageBox::Ok, ownerWidget());
    belongToOwner(box);
    box.exec();
}
} // namespace

QString applicationTitle()
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return toQString(titleFromExecutableName(toText(name)));
}

void showErrorReport(const QString& message)
{
    show(MessageKind::ErrorReport, toQString(withFullStop(toText(message))));
}

void showPlainMessage(const QString& text)
{
    show(MessageKind::Plain, text);
}

void setMessageSink(MessageSink newSink)
{
    sink() = std::move(newSink);
}

bool askQuestion(const QString& text, const QString& proceed, const QString& back)
{
    const QString caption = applicationTitle();
    if (questionSink())
        return questionSink()(caption, text);
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, ownerWidget());
    QPushButton* proceedButton = box.addButton(proceed, QMessageBox::AcceptRole);
    QPushButton* backButton = box.addButton(back, QMessageBox::RejectRole);
    // Going back loses nothing and lets the publisher read the warning again: it is what Enter,
    // Escape and the close box answer.
    box.setDefaultButton(backButton);
    box.setEscapeButton(backButton);
    belongToOwner(box);
    box.exec();
    return box.clickedButton() == proceedButton;
}

void setQuestionSink(QuestionSink newSink)
{
    questionSink() = std::move(newSink);
}
