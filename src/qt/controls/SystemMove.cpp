/*
 * Tells an X11 window manager to drop a pending window move. It first asks the server for the
 * message's atom and the window's root, waiting for each reply, then sends one client message to
 * that root. When a needed piece is missing, it returns without sending.
 */
#include "SystemMove.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// The caller owns XCB replies and must release them with free, not delete.
struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, FreeReply>;

} // namespace

void cancelSystemMove(QWindow* window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!window || !x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    const auto id = xcb_window_t(window->winId());
    static const char name[] = "_NET_WM_MOVERESIZE";
    // With only-if-exists true, a name nobody has interned yields XCB_ATOM_NONE instead of a new
    // atom; the length, 18, leaves out the terminating null.
    const ReplyPointer<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, true, sizeof name - 1, name), nullptr));
    // The geometry is asked for only to learn the root window.
    const ReplyPointer<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE || !geometry)
        return;

    // The window manager's own protocol (EWMH): the same message as the request, with the
    // direction "cancel", sent to the root window where the window manager listens.
    constexpr uint32_t moveResizeCancel = 11; // _NET_WM_MOVERESIZE_CANCEL
    constexpr uint32_t fromApplication = 1;
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = atom->atom;
    message.data.data32[2] = moveResizeCancel;
    message.data.data32[3] = XCB_BUTTON_INDEX_1;
    message.data.data32[4] = fromApplication;
    xcb_send_event(connection, false, geometry->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // XCB buffers requests, so without the flush the message could wait here until later traffic.
    xcb_flush(connection);
}
