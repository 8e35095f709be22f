#include "Accessibility.h"

#include "BevelPanel.h"
#include "LinkLabel.h"
#include "MaskedDateEdit.h"

#include <QAccessibleWidget>
#include <QFontMetrics>

namespace {

class PanelAccessible : public QAccessibleWidget {
public:
    explicit PanelAccessible(BevelPanel* panel) : QAccessibleWidget(panel) {}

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
        return QAccessibleWidget::text(kind);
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
    if (kind == QLatin1String("LinkLabel"))
        return new LinkAccessible(static_cast<LinkLabel*>(object));
    return nullptr;
}

} // namespace

void InstallAccessibility()
{
    static const bool installed = (QAccessible::installFactory(Factory), true);
    (void)installed;
}
