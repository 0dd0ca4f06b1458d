/*
 * Reads screen pixels and prepares a bare X server through Xlib. grabScreen opens its own display
 * connection, copies a root-window rectangle pixel by pixel into a software RGB juce::Image, then
 * closes the connection. prepareBareXServer interns a fixed set of window-manager atoms and leaves
 * its connection open.
 */
#include "support/ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tollbell::test
{

juce::Image grabScreen (juce::Rectangle<int> area)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr || area.isEmpty())
        return {};
    // When XGetImage returns null, the image below stays default-constructed and the caller gets a
    // null image.
    XImage* shot = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(), static_cast<unsigned> (area.getWidth()),
                              static_cast<unsigned> (area.getHeight()), AllPlanes, ZPixmap);
    juce::Image image;
    if (shot != nullptr)
    {
        image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (shot, x, y);
                // Each channel is masked and then shifted by 16, 8 and 0, which reads correctly
                // for masks 0xff0000, 0x00ff00 and 0x0000ff: pixel 0x336699 gives red 0x33, green
                // 0x66 and blue 0x99.
                image.setPixelAt (x, y,
                                  juce::Colour (static_cast<juce::uint8> ((pixel & shot->red_mask) >> 16),
                                                static_cast<juce::uint8> ((pixel & shot->green_mask) >> 8),
                                                static_cast<juce::uint8> (pixel & shot->blue_mask)));
            }
        // XDestroyImage frees the pixel data together with the XImage structure.
        XDestroyImage (shot);
    }
    XCloseDisplay (display);
    return image;
}

void prepareBareXServer()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    // With only_if_exists set to False, XInternAtom creates each of these atoms on the server if
    // it does not exist yet.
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
    // XSync waits until the server has handled every intern request before the function returns.
    XSync (display, False);
    // Kept open for the whole run: Xvfb resets (and forgets the atoms) when its last
    // client disconnects.
}

} // namespace tollbell::test
