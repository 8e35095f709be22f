#include "Messages.h"

#include "Looks.h"
#include "WaylandFrame.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace tervalia {
namespace {

MessageHook& Hook()
{
    static MessageHook hook;
    return hook;
}

// A short text makes a box too narrow for its caption: a window manager shows its
// title bar's icon and buttons and only the first letter of the title. Room for the
// caption in a title font as large as common themes use, centred (as some title bars
// centre it) between room for an icon and three buttons on either side.
void MakeRoomForTheCaption(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont titleFont = box.font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    constexpr int kIconAndButtons = 4 * 20;
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 2 * kIconAndButtons;
    const QMargins margins = grid->contentsMargins();
    grid->addItem(new QSpacerItem(width - margins.left() - margins.right(), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

void ShowMessage(const QString& text, MessageKind kind)
{
    if (Hook()) {
        Hook()(kind, kApplicationTitle, text);
        return;
    }
    // Without a parent the box is centred on the screen and blocks the whole program.
    QMessageBox box(kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon, kApplicationTitle, text,
                    QMessageBox::Ok);
    // Texts may carry what a file or the user wrote: never taken for markup.
    box.setTextFormat(Qt::PlainText);
    box.setFont(looks::WindowFont());
    MakeRoomForTheCaption(box);
    SetWaylandBoxFrame(&box);
    box.exec();
}

void SetMessageHook(MessageHook hook)
{
    Hook() = std::move(hook);
}

} // namespace tervalia
