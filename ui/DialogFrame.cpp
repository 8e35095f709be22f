#include "DialogFrame.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

namespace {

// The Motif hints, the one place where an X11 client says which functions and
// decorations its frame has. Qt always offers resizing and resize handles there,
// even for a window of fixed size; the fixed dialog frame has neither.
struct MotifHints {
    std::uint32_t flags, functions, decorations;
    std::int32_t inputMode;
    std::uint32_t status;
};
constexpr std::uint32_t kFunctions = 1 << 0, kDecorations = 1 << 1;
constexpr std::uint32_t kMove = 1 << 2, kClose = 1 << 5;
constexpr std::uint32_t kBorder = 1 << 1, kTitle = 1 << 3, kMenu = 1 << 4;

} // namespace

void SetFixedDialogFrame(QWidget* window)
{
    // Other platforms (offscreen among them) may answer for X11 without a connection.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection() ||
        !window->testAttribute(Qt::WA_WState_Created))
        return;
    xcb_connection_t* connection = x11->connection();
    static constexpr char kName[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
    if (!atom)
        return;
    const MotifHints hints{kFunctions | kDecorations, kMove | kClose, kBorder | kTitle | kMenu, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), atom->atom,
                        atom->atom, 32, 5, &hints);
    xcb_flush(connection);
    std::free(atom);
}
