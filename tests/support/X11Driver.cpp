/*
 * Drives the X display for interface tests. It grabs screen pixels, moves and clicks the pointer
 * through XTest, lists visible top-level windows, and drops files on a window by acting as the
 * XDND source. grabScreen opens and closes its own connection. Everything else shares one
 * connection, opened on first use and kept for the run, on which prepareBareXServer interns the
 * window-manager atoms in advance.
 */
#include "support/X11Driver.h"

#include "support/XdndMessages.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <vector>

namespace tollbell::test
{

juce::Image grabScreen (juce::Rectangle<int> area)
{
    Display* display = XOpenDisplay (nullptr);
    // A failed connection or an empty area gives a null image.
    if (display == nullptr || area.isEmpty())
        return {};
    XImage* shot = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(), static_cast<unsigned> (area.getWidth()),
                              static_cast<unsigned> (area.getHeight()), AllPlanes, ZPixmap);
    juce::Image image;
    if (shot != nullptr)
    {
        image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                // Masking and then shifting by 16, 8 and 0 assumes red, green and blue sit in bits
                // 16–23, 8–15 and 0–7: pixel 0x336699 gives 0x33, 0x66, 0x99.
                const auto pixel = XGetPixel (shot, x, y);
                image.setPixelAt (x, y,
                                  juce::Colour (static_cast<juce::uint8> ((pixel & shot->red_mask) >> 16),
                                                static_cast<juce::uint8> ((pixel & shot->green_mask) >> 8),
                                                static_cast<juce::uint8> (pixel & shot->blue_mask)));
            }
        XDestroyImage (shot);
    }
    XCloseDisplay (display);
    return image;
}

namespace
{
// One connection of the driver's own, open for the whole run.
Display* driverDisplay()
{
    // Opened once, on the first call. A failed open stays null, and every function using it checks
    // for that.
    static Display* display = XOpenDisplay (nullptr);
    return display;
}

bool hasProperty (Display* d, Window w, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads at most one item of any type. A type of None means the window lacks the property, and
    // any returned data is freed either way.
    const bool found =
        XGetWindowProperty (d, w, property, 0, 1, False, AnyPropertyType, &type, &format, &items, &after, &data) == Success && type != None;
    if (data != nullptr)
        XFree (data);
    return found;
}

// The deepest window under the point that takes drops.
Window dropTargetAt (Display* d, int x, int y)
{
    const Atom aware = XInternAtom (d, "XdndAware", False);
    Window root = DefaultRootWindow (d), from = root, child = None, found = None;
    int cx = x, cy = y;
    // Each step asks which child of the current window lies under the point, given in root
    // coordinates, and descends into it. The deepest XdndAware child seen is kept, or None if
    // there is none.
    while (XTranslateCoordinates (d, root, from, x, y, &cx, &cy, &child) && child != None)
    {
        from = child;
        if (hasProperty (d, child, aware))
            found = child;
    }
    return found;
}

void sendClientMessage (Display* d, Window target, Atom type, std::initializer_list<long> data) { xdnd::send (d, target, target, type, data); }
} // namespace

bool dropFilesAt (const juce::StringArray& paths, juce::Point<int> at, const std::function<void()>& pump)
{
    Display* d = driverDisplay();
    if (d == nullptr)
        return false;
    const Window target = dropTargetAt (d, at.x, at.y);
    if (target == None)
        return false;
    auto atom = [d] (const char* name) { return XInternAtom (d, name, False); };
    const Atom selection = atom ("XdndSelection"), uriList = atom ("text/uri-list"), enter = atom ("XdndEnter"), position = atom ("XdndPosition"),
               status = atom ("XdndStatus"), drop = atom ("XdndDrop"), finished = atom ("XdndFinished"), copy = atom ("XdndActionCopy");
    // A 1×1 unmapped window acts as the drag source and owns XdndSelection, so the target's
    // request for the data comes back here.
    const Window source = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner (d, selection, source, CurrentTime);

    juce::String uris;
    // Each file becomes a file URI ended by CRLF, the text/uri-list form.
    for (const auto& path : paths)
        uris << juce::URL (juce::File (path)).toString (false) << "\r\n";
    const auto payload = uris.toStdString();

    // XdndEnter puts protocol version 3 in the top byte of its second word and names text/uri-list
    // as its only type. XdndPosition packs x into the high 16 bits and y into the low 16.
    sendClientMessage (d, target, enter, { static_cast<long> (source), 3L << 24, static_cast<long> (uriList), 0, 0 });
    sendClientMessage (d, target, position,
                       { static_cast<long> (source), 0, (static_cast<long> (at.x) << 16) | at.y, CurrentTime, static_cast<long> (copy) });

    bool dropped = false, done = false;
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    while (! done && juce::Time::getMillisecondCounter() < deadline)
    {
        // Pumping the caller's message loop on each turn lets the target's side answer.
        pump();
        while (XPending (d) > 0)
        {
            XEvent e;
            XNextEvent (d, &e);
            if (e.type == SelectionRequest)
            {
                // Selection requests get the URI list, with text/uri-list, STRING and UTF8_STRING
                // passed as the types.
                xdnd::answer (d, e.xselectionrequest, payload, { uriList, XA_STRING, atom ("UTF8_STRING") });
            }
            else if (e.type == ClientMessage && e.xclient.message_type == status && ! dropped)
            {
                // The first XdndStatus triggers the drop; the flag stops later status messages
                // from sending another.
                dropped = true;
                sendClientMessage (d, target, drop, { static_cast<long> (source), 0, CurrentTime, 0, 0 });
            }
            else if (e.type == ClientMessage && e.xclient.message_type == finished)
            {
                // XdndFinished ends the wait. Without it, the loop gives up after 10 seconds and
                // returns false.
                done = true;
            }
        }
    }
    XDestroyWindow (d, source);
    XFlush (d);
    return done;
}

void moveTo (juce::Point<int> at)
{
    if (Display* d = driverDisplay())
    {
        // Screen -1 means the pointer's current screen, and flushing sends the event at once.
        XTestFakeMotionEvent (d, -1, at.x, at.y, CurrentTime);
        XFlush (d);
    }
}

void pressAt (juce::Point<int> at)
{
    moveTo (at);
    if (Display* d = driverDisplay())
    {
        // Button 1 goes down only after the pointer has moved.
        XTestFakeButtonEvent (d, 1, True, CurrentTime);
        XFlush (d);
    }
}

void release()
{
    if (Display* d = driverDisplay())
    {
        XTestFakeButtonEvent (d, 1, False, CurrentTime);
        XFlush (d);
    }
}

void clickAt (juce::Point<int> at)
{
    pressAt (at);
    release();
}

std::vector<juce::Rectangle<int>> topLevelWindows()
{
    std::vector<juce::Rectangle<int>> found;
    Display* d = driverDisplay();
    if (d == nullptr)
        return found;
    Window root = DefaultRootWindow (d), parent = None, *children = nullptr;
    unsigned int count = 0;
    // Only direct children of the root are listed, so their coordinates are relative to the root.
    if (XQueryTree (d, root, &root, &parent, &children, &count) == 0)
        return found;
    // A window may go between the listing and the question (another program's, or one of a
    // test that just ended on this display): its error is ignored, not fatal.
    XSync (d, False);
    // The sync just before this lets earlier errors reach the old handler. The sync after the loop
    // makes the loop's own errors arrive while they are still ignored.
    const auto previous = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes a;
        // Unmapped and unviewable windows are left out.
        if (XGetWindowAttributes (d, children[i], &a) && a.map_state == IsViewable)
            found.emplace_back (a.x, a.y, a.width, a.height);
    }
    XSync (d, False);
    XSetErrorHandler (previous);
    if (children != nullptr)
        XFree (children);
    return found;
}

void prepareBareXServer()
{
    Display* display = driverDisplay();
    if (display == nullptr)
        return;
    for (const char* name : { "WM_PROTOCOLS",
                              "WM_TAKE_FOCUS",
                              "WM_DELETE_WINDOW",
                              "_NET_WM_PING",
                              "WM_CHANGE_STATE",
                              "WM_STATE",
                              "_NET_WM_WINDOW_TYPE",
                              "_NET_WM_STATE",
                              "_NET_WM_STATE_HIDDEN",
                              "_NET_WM_STATE_FULLSCREEN",
                              "_NET_FRAME_EXTENTS",
                              "_NET_WORKAREA",
                              "_MOTIF_WM_HINTS",
                              "_NET_WM_WINDOW_TYPE_NORMAL",
                              "_NET_WM_WINDOW_TYPE_DIALOG",
                              "_NET_WM_STATE_SKIP_TASKBAR",
                              "_NET_WM_STATE_ABOVE",
                              "_NET_WM_WINDOW_TYPE_COMBO",
                              "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
                              "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                              "_NET_WM_WINDOW_TYPE_TOOLTIP",
                              "_NET_WM_ICON",
                              "_NET_WM_PID",
                              "_NET_ACTIVE_WINDOW" })
        XInternAtom (display, name, False);
    // The sync waits until the server has created every atom.
    XSync (display, False);
    // Kept open for the whole run: Xvfb resets (and forgets the atoms) when its last
    // client disconnects.
}

} // namespace tollbell::test
