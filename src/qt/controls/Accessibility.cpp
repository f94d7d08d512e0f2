#include "Accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace {

const char hiddenProperty[] = "hiddenFromAssistiveTechnology";

QWidget* widgetOf(const QAccessibleInterface* iface)
{
    return iface ? qobject_cast<QWidget*>(iface->object()) : nullptr;
}

// A window or panel whose hidden children are left out: the toolkit's own list of children,
// less those.
class Container : public QAccessibleWidget
{
public:
    Container(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    int childCount() const override { return shownChildren().size(); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QAccessibleInterface*> children = shownChildren();
        return index >= 0 && index < children.size() ? children[index] : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return shownChildren().indexOf(const_cast<QAccessibleInterface*>(child));
    }

private:
    QList<QAccessibleInterface*> shownChildren() const
    {
        QList<QAccessibleInterface*> shown;
        const int count = QAccessibleWidget::childCount();
        for (int i = 0; i < count; ++i) {
            QAccessibleInterface* child = QAccessibleWidget::child(i);
            const QWidget* widget = widgetOf(child);
            if (child && !(widget && isHiddenFromAssistiveTechnology(widget)))
                shown.append(child);
        }
        return shown;
    }
};

// The scrolling title: a static text with a text interface. Its label (the "片名：" caption) lies
// in another panel, so the relation is looked up in the whole window by the label's buddy.
class TitleText : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit TitleText(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return label()->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // The marquee carries the title out of its strip and back: out of it, nothing of the
        // title is on the screen.
        const QWidget* strip = widget()->parentWidget();
        if (strip && !widget()->geometry().intersects(strip->rect()))
            state.offscreen = true;
        return state;
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        // Each pair names the other object and what it is to this one: here, its label.
        auto found = QAccessibleWidget::relations(match);
        if (!(match & QAccessible::Label))
            return found;
        for (const QLabel* caption : widget()->window()->findChildren<QLabel*>()) {
            if (caption->buddy() != widget() || isHiddenFromAssistiveTechnology(caption))
                continue;
            QAccessibleInterface* iface =
                QAccessible::queryAccessibleInterface(const_cast<QLabel*>(caption));
            const bool known = std::any_of(found.cbegin(), found.cend(),
                                           [&](const auto& pair) { return pair.first == iface; });
            if (iface && !known)
                found.append({iface, QAccessible::Label});
        }
        return found;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Nothing in the title can be selected and it has no cursor.
    void selection(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}

    QString text(int startOffset, int endOffset) const override
    {
        const QString all = label()->text();
        startOffset = qBound(0, startOffset, int(all.size()));
        endOffset =
            endOffset < 0 ? int(all.size()) : qBound(startOffset, endOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }

    int characterCount() const override { return int(label()->text().size()); }

    // The label is as wide as its text, which starts at its left edge.
    QRect characterRect(int offset) const override
    {
        const QString all = label()->text();
        if (offset < 0 || offset >= all.size())
            return {};
        const QFontMetrics metrics(label()->font());
        const int left = metrics.horizontalAdvance(all.left(offset));
        const int width = metrics.horizontalAdvance(all.mid(offset, 1));
        return QRect(label()->mapToGlobal(QPoint(left, 0)), QSize(width, label()->height()));
    }

    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = label()->mapFromGlobal(point);
        if (!label()->rect().contains(local))
            return -1;
        const QString all = label()->text();
        const QFontMetrics metrics(label()->font());
        for (int offset = 0; offset < all.size(); ++offset)
            if (local.x() < metrics.horizontalAdvance(all.left(offset + 1)))
                return offset;
        return -1;
    }

    // The marquee decides where the title is; it is not scrolled on request.
    void scrollToSubstring(int, int) override {}

    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    QLabel* label() const { return static_cast<QLabel*>(widget()); }
};

// A picture: a graphic named by its accessible name.
class Picture : public QAccessibleWidget
{
public:
    explicit Picture(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}
};

// A picture button: a push button that can be pressed through the screen reader. The press is
// delivered a moment later, as a click would be, so that a button that opens a modal dialog
// does not hold the screen reader's request open.
class PushButton : public QAccessibleWidget
{
public:
    explicit PushButton(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // A disabled button cannot take the focus, so it does not offer it.
        if (state.disabled)
            state.focusable = false;
        state.pressed = button()->isDown();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (button()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction()) {
            if (button()->isEnabled())
                button()->animateClick();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    // Only for the object's own class: a widget being destroyed is no longer of its own class
    // by then, and gets no new interface from here.
    if (className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("TForm1"))
        return new Container(widget, QAccessible::Window);
    if (className == QLatin1String("TForm2"))
        return new Container(widget, QAccessible::Dialog);
    if (className == QLatin1String("BevelPanel"))
        return new Container(widget, QAccessible::Client);
    if (className == QLatin1String("QFrame")) {
        // A frame that draws no border only groups and clips (the title's strip): a screen
        // reader that heard "frame" there would take it for a window of its own.
        const bool bordered = static_cast<QFrame*>(widget)->frameShape() != QFrame::NoFrame;
        return new Container(widget, bordered ? QAccessible::Border : QAccessible::Client);
    }
    if (className == QLatin1String("TitleLabel"))
        return new TitleText(widget);
    if (className == QLatin1String("PictureBox"))
        return new Picture(widget);
    if (className == QLatin1String("PictureButton") || className == QLatin1String("HotSpotButton"))
        return new PushButton(widget);
    return nullptr;
}

} // namespace

void installAccessibleInterfaces()
{
    // The factory installed last is asked first, so these come before the toolkit's own.
    QAccessible::installFactory(accessibleFactory);
}

void hideFromAssistiveTechnology(QWidget* widget)
{
    widget->setProperty(hiddenProperty, true);
}

bool isHiddenFromAssistiveTechnology(const QWidget* widget)
{
    return widget->property(hiddenProperty).toBool();
}
