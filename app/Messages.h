#pragma once
// The program's message boxes: modal, with the application title as caption, one OK
// button, centred on the screen; the caller waits until the box is dismissed.
// Tests put a hook in place of the box.

#include <QString>

#include <functional>

namespace tervalia {

inline const QString kApplicationTitle = QStringLiteral("Тервалия");

enum class MessageKind {
    Information, // the program's own messages
    Error,       // the report of a failure that no check caught
};

void ShowMessage(const QString& text, MessageKind kind = MessageKind::Information);

using MessageHook = std::function<void(MessageKind kind, const QString& caption, const QString& text)>;
// An empty hook brings the real box back.
void SetMessageHook(MessageHook hook);

} // namespace tervalia
