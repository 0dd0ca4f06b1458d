#pragma once

// The drag source's side of an X11 drop, in plain Xlib (for tests with and without JUCE).
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <initializer_list>
#include <string>

namespace tollbell::test::xdnd
{

// Sends a drop message of `type` to `to`, naming `named` as its window (the target itself,
// or the window whose proxy `to` is).
inline void send (Display* d, Window to, Window named, Atom type, std::initializer_list<long> data)
{
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = named;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    int i = 0;
    for (auto v : data)
        e.xclient.data.l[i++] = v;
    XSendEvent (d, to, False, NoEventMask, &e);
    XFlush (d);
}

// Answers the target's request for the dragged data: `payload` when it asks for one of
// `offered`, nothing otherwise.
inline void answer (Display* d, const XSelectionRequestEvent& request, const std::string& payload, std::initializer_list<Atom> offered)
{
    XEvent reply {};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = d;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    for (const auto type : offered)
        if (request.target == type)
        {
            XChangeProperty (d, request.requestor, request.property, request.target, 8, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (payload.data()), static_cast<int> (payload.size()));
            reply.xselection.property = request.property;
            break;
        }
    XSendEvent (d, request.requestor, False, NoEventMask, &reply);
    XFlush (d);
}

} // namespace tollbell::test::xdnd
