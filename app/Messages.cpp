#include "Messages.h"

#include <QMessageBox>

namespace tervalia {
namespace {

MessageHook& Hook()
{
    static MessageHook hook;
    return hook;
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
    box.exec();
}

void SetMessageHook(MessageHook hook)
{
    Hook() = std::move(hook);
}

} // namespace tervalia
