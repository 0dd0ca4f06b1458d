#if __has_include(<X11/Xlib.h>) && (defined(__linux__) || defined(__FreeBSD__))
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif
#include "platform/HostDropProxies.h"

#if JUCE_LINUX || JUCE_BSD

namespace juce
{
// The context JUCE finds a window's peer in (its X11 layer's, shared by every peer).
extern XContext windowHandleXContext;
} // namespace juce

#include <map>

namespace tollbell::platform
{

namespace
{
::Atom proxyAtom (::Display* display) { return juce::X11Symbols::getInstance()->xInternAtom (display, "XdndProxy", False); }

// The window `w` names as its drop proxy, or 0.
::Window proxyOf (::Display* display, ::Window w)
{
    auto& x = *juce::X11Symbols::getInstance();
    ::Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window proxy = 0;
    if (x.xGetWindowProperty (display, w, proxyAtom (display), 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data) == Success
        && type == XA_WINDOW && format == 32 && items == 1 && data != nullptr)
        proxy = *reinterpret_cast<::Window*> (data);
    if (data != nullptr)
        x.xFree (data);
    return proxy;
}
// JUCE's X11 layer speaks version 3 of the drag-and-drop protocol and drops a conversation
// opened in a later one without a word. A source picks the version from the window it drops
// on, and a host's window (Ardour's, any GTK or Qt program's) says 5, so a file manager's
// drop on a host's window that names ours as its proxy arrives in version 5. Versions 4 and
// 5 only add to version 3 (the source's window list, the action in the finish): the
// conversation is handed to JUCE as version 3, and its finish says, as version 5 wants,
// whether the drop was taken. And JUCE's answers name its own window as the target, while a
// source that dropped on a host's window through its proxy knows the target by the host
// window's name (GTK ignores an answer naming another): each answer names the window the
// source named.
::Atom atomNamed (::Display* display, const char* name) { return juce::X11Symbols::getInstance()->xInternAtom (display, name, False); }

juce::X11Symbols::XNextEvent realNextEvent = nullptr;
juce::X11Symbols::XSendEvent realSendEvent = nullptr;
std::map<::Window, long> sourceVersions;      // a drag source: the version it opened in, above 3
std::map<::Window, bool> sourceAccepted;      // what the last status sent to it said
std::map<::Window, ::Window> sourceAddressed; // the target window a source names in its messages

int nextEventInVersionThree (::Display* display, XEvent* event)
{
    const int result = realNextEvent (display, event);
    if (event->type == ClientMessage
        && (event->xclient.message_type == atomNamed (display, "XdndEnter") || event->xclient.message_type == atomNamed (display, "XdndPosition")
            || event->xclient.message_type == atomNamed (display, "XdndDrop")))
        sourceAddressed[static_cast<::Window> (event->xclient.data.l[0])] = event->xclient.window;
    if (event->type == ClientMessage && event->xclient.message_type == atomNamed (display, "XdndEnter"))
    {
        const auto source = static_cast<::Window> (event->xclient.data.l[0]);
        const long version = (event->xclient.data.l[1] >> 24) & 0xff;
        sourceAccepted.erase (source);
        if (version > 3)
        {
            sourceVersions[source] = version;
            event->xclient.data.l[1] = (event->xclient.data.l[1] & 0x00ffffffL) | (3L << 24);
        }
        else
        {
            sourceVersions.erase (source);
        }
    }
    return result;
}

Status sendEventInTheSourcesVersion (::Display* display, ::Window to, Bool propagate, long mask, XEvent* event)
{
    if (event->type == ClientMessage)
    {
        auto& message = event->xclient;
        const bool status = message.message_type == atomNamed (display, "XdndStatus");
        if ((status || message.message_type == atomNamed (display, "XdndFinished")) && sourceAddressed.count (to) != 0)
            message.data.l[0] = static_cast<long> (sourceAddressed[to]);
        if (status)
            sourceAccepted[to] = (message.data.l[1] & 1) != 0;
        else if (message.message_type == atomNamed (display, "XdndFinished"))
        {
            if (const auto version = sourceVersions.find (to); version != sourceVersions.end() && version->second >= 5 && sourceAccepted[to])
            {
                message.data.l[1] = 1;
                message.data.l[2] = static_cast<long> (atomNamed (display, "XdndActionCopy"));
            }
            sourceVersions.erase (to);
            sourceAccepted.erase (to);
            sourceAddressed.erase (to);
        }
    }
    return realSendEvent (display, to, propagate, mask, event);
}

void speakToNewerDropSources()
{
    auto& x = *juce::X11Symbols::getInstance();
    if (x.xNextEvent == &nextEventInVersionThree)
        return;
    realNextEvent = x.xNextEvent;
    realSendEvent = x.xSendEvent;
    x.xNextEvent = &nextEventInVersionThree;
    x.xSendEvent = &sendEventInTheSourcesVersion;
}
} // namespace

HostDropProxies::~HostDropProxies() { forget(); }

void HostDropProxies::follow (juce::ComponentPeer* newPeer)
{
    // Once a second is enough to notice a host naming its proxies after the window is shown.
    const auto now = juce::Time::getMillisecondCounter();
    if (newPeer == peer && peer != nullptr && now - lastLook < 1000)
        return;
    lastLook = now;
    if (newPeer != peer)
        forget();
    peer = newPeer;
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (peer == nullptr || display == nullptr)
        return;
    auto& x = *juce::X11Symbols::getInstance();
    const auto own = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()));
    if (own == 0)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    speakToNewerDropSources();
    if (proxyOf (display, own) != own)
        x.xChangeProperty (display, own, proxyAtom (display), XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&own), 1);

    // The windows above ours that name ours as their proxy: what a drop source sends under
    // their names goes to our peer. A window JUCE already knows (one of its own) is left as
    // it is.
    for (::Window w = own;;)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (x.xQueryTree (display, w, &root, &parent, &children, &count) == 0)
            break;
        if (children != nullptr)
            x.xFree (children);
        if (parent == 0 || parent == root)
            break;
        w = parent;
        if (proxyOf (display, w) != own || std::find (routed.begin(), routed.end(), w) != routed.end())
            continue;
        XPointer known = nullptr;
        if (x.xFindContext (display, w, juce::windowHandleXContext, &known) == 0)
            continue;
        if (x.xSaveContext (display, w, juce::windowHandleXContext, reinterpret_cast<XPointer> (peer)) == 0)
            routed.push_back (w);
    }
    x.xFlush (display);
}

void HostDropProxies::forget()
{
    auto* display = juce::XWindowSystem::getInstanceWithoutCreating() != nullptr ? juce::XWindowSystem::getInstance()->getDisplay() : nullptr;
    if (display != nullptr && ! routed.empty())
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        auto& x = *juce::X11Symbols::getInstance();
        for (const auto w : routed)
        {
            XPointer known = nullptr;
            // Only what this object put there: JUCE may have made a window of its own since.
            if (x.xFindContext (display, w, juce::windowHandleXContext, &known) == 0 && known == reinterpret_cast<XPointer> (peer))
                x.xDeleteContext (display, w, juce::windowHandleXContext);
        }
    }
    routed.clear();
    peer = nullptr;
}

} // namespace tollbell::platform

#else

namespace tollbell::platform
{
HostDropProxies::~HostDropProxies() = default;
void HostDropProxies::follow (juce::ComponentPeer* newPeer) { peer = newPeer; }
void HostDropProxies::forget() { peer = nullptr; }
} // namespace tollbell::platform

#endif
