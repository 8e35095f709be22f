#include "Accessibility.h"

#include "BevelPanel.h"
#include "EtchedGroupBox.h"
#include "LinkLabel.h"
#include "MaskedDateEdit.h"
#include "Memo.h"
#include "Picture.h"
#include "Shape.h"
#include "WaylandFrame.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QTextDocument>
#include <QTextCursor>

#include <algorithm>

namespace {

QList<QWidget*> ReaderChildren(const QWidget* container);

// Shapes and pictures only decorate, and the title bar drawn on Wayland belongs to the
// frame; a hidden element is not there for the eye either; a box without a caption
// that holds nothing else is a decoration too.
bool ForTheReader(QWidget* widget)
{
    if (widget->isWindow() || !widget->isVisibleTo(widget->parentWidget()) || qobject_cast<Shape*>(widget) ||
        qobject_cast<Picture*>(widget) || qobject_cast<WaylandTitleBar*>(widget))
        return false;
    if (const auto* box = qobject_cast<QGroupBox*>(widget); box && box->title().isEmpty())
        return !ReaderChildren(box).isEmpty();
    return true;
}

QList<QWidget*> ReaderChildren(const QWidget* container)
{
    QList<QWidget*> children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    children.removeIf([](QWidget* child) { return !ForTheReader(child); });
    return children;
}

// An element that holds others and shows a screen reader only those it should hear of.
class ContainerAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return static_cast<int>(ReaderChildren(widget()).size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = ReaderChildren(widget());
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? static_cast<int>(ReaderChildren(widget()).indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }
};

// The calendar's window is a frame named by the application title, without the blank
// that follows it in the caption.
class WindowAccessible : public ContainerAccessible {
public:
    explicit WindowAccessible(QWidget* window) : ContainerAccessible(window, QAccessible::Window) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return widget()->windowTitle().trimmed();
        return ContainerAccessible::text(kind);
    }
};

class GroupBoxAccessible : public ContainerAccessible {
public:
    explicit GroupBoxAccessible(QGroupBox* box) : ContainerAccessible(box, QAccessible::Grouping) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const QGroupBox*>(widget())->title();
        return ContainerAccessible::text(kind);
    }
};

class PanelAccessible : public ContainerAccessible {
public:
    explicit PanelAccessible(BevelPanel* panel) : ContainerAccessible(panel) {}

    QAccessible::Role role() const override
    {
        // The book and its pages hold other elements; the others show a text.
        return widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty() ? QAccessible::StaticText
                                                                                       : QAccessible::Pane;
    }

    QString text(QAccessible::Text kind) const override
    {
        const auto* panel = static_cast<const BevelPanel*>(widget());
        if (kind == QAccessible::Name && panel->accessibleName().isEmpty())
            return panel->text();
        if (kind == QAccessible::Description && panel->accessibleDescription().isEmpty())
            return panel->ColourInWords();
        return ContainerAccessible::text(kind);
    }
};

// QLineEdit says its text without the blank positions ("1.5" for "1 .5 ") and counts
// its offsets in that text; this reads the field as the logic does.
class DateFieldAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit DateFieldAccessible(MaskedDateEdit* field) : QAccessibleWidget(field, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return Field()->Value();
        return QAccessibleWidget::text(kind);
    }

    QString text(int start, int end) const override { return Field()->Value().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(Field()->Value().size()); }
    int cursorPosition() const override { return Field()->cursorPosition(); }
    void setCursorPosition(int position) override { Field()->setCursorPosition(position); }

    int selectionCount() const override { return Field()->hasSelectedText() ? 1 : 0; }
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index == 0 && Field()->hasSelectedText()) {
            *start = Field()->selectionStart();
            *end = *start + Field()->selectionLength();
        }
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { Field()->deselect(); }
    void setSelection(int, int start, int end) override { Field()->setSelection(start, end - start); }

    // Where a position stands on screen, measured from the caret, whose place Qt knows.
    QRect characterRect(int offset) const override
    {
        const MaskedDateEdit* field = Field();
        const QString shown = field->displayText();
        if (offset < 0 || offset >= shown.size())
            return QRect();
        const QFontMetrics metrics(field->font());
        const QRect caret = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int start = caret.center().x() - metrics.horizontalAdvance(shown.left(field->cursorPosition()));
        const QRect local(start + metrics.horizontalAdvance(shown.left(offset)), caret.y(),
                          metrics.horizontalAdvance(shown.at(offset)), caret.height());
        return QRect(field->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return Field()->cursorPositionAt(Field()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return QString();
    }

private:
    MaskedDateEdit* Field() const { return static_cast<MaskedDateEdit*>(widget()); }
};

// A pane reads as one text, named by its heading. Qt would show the reader its
// viewport, a nameless filler, and its scroll bars, hidden or not, as parts of their own;
// the text's offsets, caret and selection tell everything they do.
class PaneAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
public:
    explicit PaneAccessible(Memo* pane) : QAccessibleWidget(pane, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface && !Pane()->isReadOnly())
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiLine = true;
        state.selectableText = true;
        state.readOnly = Pane()->isReadOnly();
        state.editable = !Pane()->isReadOnly();
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return Pane()->toPlainText();
        return QAccessibleWidget::text(kind);
    }
    void setText(QAccessible::Text kind, const QString& text) override
    {
        if (kind == QAccessible::Value && !Pane()->isReadOnly())
            Pane()->setPlainText(text);
    }

    QString text(int start, int end) const override { return Pane()->toPlainText().mid(start, end - start); }
    int characterCount() const override { return Pane()->document()->characterCount() - 1; }
    int cursorPosition() const override { return Pane()->textCursor().position(); }
    void setCursorPosition(int position) override { Select(position, position); }

    int selectionCount() const override { return Pane()->textCursor().hasSelection() ? 1 : 0; }
    void selection(int index, int* start, int* end) const override
    {
        const QTextCursor cursor = Pane()->textCursor();
        *start = *end = 0;
        if (index == 0 && cursor.hasSelection()) {
            *start = cursor.selectionStart();
            *end = cursor.selectionEnd();
        }
    }
    void addSelection(int start, int end) override { Select(start, end); }
    void removeSelection(int) override
    {
        QTextCursor cursor = Pane()->textCursor();
        cursor.clearSelection();
        Pane()->setTextCursor(cursor);
    }
    void setSelection(int, int start, int end) override { Select(start, end); }

    QRect characterRect(int offset) const override
    {
        if (offset < 0 || offset >= characterCount())
            return QRect();
        QTextCursor cursor(Pane()->document());
        cursor.setPosition(offset);
        const QRect caret = Pane()->cursorRect(cursor);
        const QChar c = Pane()->document()->characterAt(offset);
        const QRect local(caret.topLeft(), QSize(QFontMetrics(Pane()->font()).horizontalAdvance(c), caret.height()));
        return QRect(Pane()->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = Pane()->viewport()->mapFromGlobal(point);
        return Pane()->viewport()->rect().contains(local) ? Pane()->cursorForPosition(local).position() : -1;
    }
    void scrollToSubstring(int start, int) override
    {
        QTextCursor cursor(Pane()->document());
        cursor.setPosition(Bounded(start));
        Pane()->setTextCursor(cursor);
        Pane()->ensureCursorVisible();
    }
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return QString();
    }

    // Editing goes through the pane's cursor, so that its limits hold as for typing.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override
    {
        if (Pane()->isReadOnly())
            return;
        QTextCursor cursor(Pane()->document());
        cursor.setPosition(Bounded(start));
        cursor.setPosition(Bounded(end), QTextCursor::KeepAnchor);
        cursor.insertText(text);
    }

private:
    Memo* Pane() const { return static_cast<Memo*>(widget()); }
    int Bounded(int offset) const { return std::clamp(offset, 0, characterCount()); }
    void Select(int start, int end)
    {
        QTextCursor cursor(Pane()->document());
        cursor.setPosition(Bounded(start));
        cursor.setPosition(Bounded(end), QTextCursor::KeepAnchor);
        Pane()->setTextCursor(cursor);
    }
};

class LinkAccessible : public QAccessibleWidget {
public:
    explicit LinkAccessible(LinkLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const LinkLabel*>(widget())->text().trimmed();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            static_cast<LinkLabel*>(widget())->click();
    }
};

QAccessibleInterface* Factory(const QString& kind, QObject* object)
{
    if (kind == QLatin1String("BevelPanel"))
        return new PanelAccessible(static_cast<BevelPanel*>(object));
    if (kind == QLatin1String("MaskedDateEdit"))
        return new DateFieldAccessible(static_cast<MaskedDateEdit*>(object));
    if (kind == QLatin1String("Memo"))
        return new PaneAccessible(static_cast<Memo*>(object));
    if (kind == QLatin1String("LinkLabel"))
        return new LinkAccessible(static_cast<LinkLabel*>(object));
    if (kind == QLatin1String("EtchedGroupBox"))
        return new GroupBoxAccessible(static_cast<EtchedGroupBox*>(object));
    // Qt asks for the plain widget class last; a window of that class is ours.
    if (kind == QLatin1String("QWidget") && static_cast<QWidget*>(object)->isWindow())
        return new WindowAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

void InstallAccessibility()
{
    static const bool installed = (QAccessible::installFactory(Factory), true);
    (void)installed;
}
