#include "DialogFrame.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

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

// The window's X connection, or none off X11 (other platforms, offscreen among them,
// may answer for X11 without a connection).
xcb_connection_t* Connection(QWidget* window)
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !window->testAttribute(Qt::WA_WState_Created))
        return nullptr;
    return x11->connection();
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

xcb_window_t Root(xcb_connection_t* connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// Whether the window manager lists the atom among those it supports.
bool Supported(xcb_connection_t* connection, xcb_atom_t atom)
{
    const xcb_atom_t supported = Atom(connection, "_NET_SUPPORTED");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, Root(connection), supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        found = std::find(atoms, atoms + count, atom) != atoms + count;
    }
    std::free(reply);
    return found;
}

std::optional<QMargins> ReadFrameExtents(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t extents)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<QMargins> margins;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // left, right, top, bottom
        margins = QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                           static_cast<int>(v[3]));
    }
    std::free(reply);
    return margins;
}

} // namespace

QMargins FrameExtents(QWidget* window)
{
    xcb_connection_t* connection = Connection(window);
    if (!connection)
        return {};
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    if (const std::optional<QMargins> known = ReadFrameExtents(connection, id, extents))
        return *known;
    const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    if (request == XCB_ATOM_NONE || !Supported(connection, request))
        return {};
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, 0, Root(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    // A window manager that takes the request answers at once. One that answers only
    // once the window is mapped (fluxbox) must not hold up every start: the window is
    // centred again by its real frame when it is first activated.
    for (int tries = 0; tries < 4; ++tries) {
        if (const std::optional<QMargins> answer = ReadFrameExtents(connection, id, extents))
            return *answer;
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    return {};
}

void SetFixedDialogFrame(QWidget* window)
{
    xcb_connection_t* connection = Connection(window);
    if (!connection)
        return;
    const xcb_atom_t atom = Atom(connection, "_MOTIF_WM_HINTS");
    if (atom == XCB_ATOM_NONE)
        return;
    const MotifHints hints{kFunctions | kDecorations, kMove | kClose, kBorder | kTitle | kMenu, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), atom, atom, 32,
                        5, &hints);
    xcb_flush(connection);
}

void LeaveStretchedStates(QWidget* window)
{
    xcb_connection_t* connection = Connection(window);
    if (!connection)
        return;
    const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
    const xcb_window_t root = Root(connection);
    constexpr std::uint32_t kRemove = 0, kFromAnApplication = 1;
    for (const auto& [first, second] : {std::pair{"_NET_WM_STATE_FULLSCREEN", ""},
                                        std::pair{"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}}) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = static_cast<xcb_window_t>(window->winId());
        message.type = state;
        message.data.data32[0] = kRemove;
        message.data.data32[1] = Atom(connection, first);
        message.data.data32[2] = *second ? Atom(connection, second) : xcb_atom_t{XCB_ATOM_NONE};
        message.data.data32[3] = kFromAnApplication;
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }
    xcb_flush(connection);
}
