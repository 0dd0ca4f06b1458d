// The built LV2 binary's editor, embedded as an X11 LV2 host embeds it: the host's window,
// a plug inside it that the editor is made in, and both naming the editor's window as their
// drop proxy (what Ardour's LV2 embedding does). A file manager that follows the drag and
// drop protocol to the letter drops a MIDI file on the host's window: it takes the proxy
// only if the proxy names itself, and names the host's window in every message. The editor
// must accept the file over it, ask for it and finish the drop (what follows a drop, the
// import, is the editor's own and tested with it).
// A plain program (no JUCE of its own beside the plug-in's); needs a display.
// The third argument says who drops: "strict" (the source above, in the proxy's version, the
// default), "version5" (the same source in version 5, as the host's window says), or the
// path of a real toolkit's drag source (tests/lv2/gtk-drag-source.py: GTK3, Debian's
// python3-gi; tests/lv2/qt-drag-source.py: Qt 5, python3-pyqt5), moved by xdotool.
//   tollbell_lv2_drop_test path/to/libTollbell.so path/to/song.mid [strict|version5|DRAG_SOURCE]
#include "Lv2TestHost.h"
#include "support/XdndMessages.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace
{
using namespace lv2host;
using namespace tollbell::test;

int failures = 0;

void expect (bool ok, const std::string& what)
{
    std::printf ("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    failures += ok ? 0 : 1;
}

Window windowProperty (Display* d, Window w, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    Window value = None;
    if (XGetWindowProperty (d, w, property, 0, 1, False, AnyPropertyType, &type, &format, &items, &after, &data) == Success && format == 32
        && items == 1 && data != nullptr)
        value = static_cast<Window> (*reinterpret_cast<unsigned long*> (data));
    if (data != nullptr)
        XFree (data);
    return value;
}

// What the source saw of the drop.
struct DropResult
{
    bool found = false;    // the host's window took drops (itself or through a valid proxy)
    bool accepted = false; // the target's status accepted the position
    bool asked = false;    // the target asked for the file list
    bool finished = false; // the target said it finished with the drop
};

// A strict drag source: the host's top-level window is the target; its proxy counts only
// when the proxy names itself; every message names the target.
// `version`: the protocol version the source speaks, as GTK and Qt pick it: from the
// host's top-level window (5 for any GTK or Qt program), not from its proxy; 0 takes the
// proxy's as a source that reads the proxy would.
DropResult dropOn (Display* d, Window target, int x, int y, const std::string& uri, const std::function<void()>& idle, long version = 0)
{
    auto atom = [d] (const char* name) { return XInternAtom (d, name, False); };
    const Atom aware = atom ("XdndAware"), proxyName = atom ("XdndProxy"), selection = atom ("XdndSelection"), uriList = atom ("text/uri-list"),
               copy = atom ("XdndActionCopy");
    DropResult result;
    Window to = target;
    if (const auto proxy = windowProperty (d, target, proxyName); proxy != None && windowProperty (d, proxy, proxyName) == proxy)
        to = proxy;
    const auto awareVersion = static_cast<long> (windowProperty (d, to, aware));
    if (awareVersion < 3)
        return result;
    result.found = true;

    const Window source = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner (d, selection, source, CurrentTime);
    const std::string payload = uri + "\r\n";
    const long spoken = version > 0 ? version : std::min (5L, awareVersion);
    xdnd::send (d, to, target, atom ("XdndEnter"), { static_cast<long> (source), spoken << 24, static_cast<long> (uriList), 0, 0 });
    xdnd::send (d, to, target, atom ("XdndPosition"),
                { static_cast<long> (source), 0, (static_cast<long> (x) << 16) | y, CurrentTime, static_cast<long> (copy) });

    bool dropped = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (15);
    while (! result.finished && std::chrono::steady_clock::now() < deadline)
    {
        idle();
        while (XPending (d) > 0)
        {
            XEvent e;
            XNextEvent (d, &e);
            if (e.type == SelectionRequest)
            {
                result.asked = result.asked || e.xselectionrequest.target == uriList;
                xdnd::answer (d, e.xselectionrequest, payload, { uriList });
            }
            else if (e.type == ClientMessage && e.xclient.message_type == atom ("XdndStatus") && ! dropped)
            {
                // An answer counts only when it names the window the source dropped on (GTK
                // ignores one naming another, such as the proxy).
                result.accepted = (e.xclient.data.l[1] & 1) != 0 && static_cast<Window> (e.xclient.data.l[0]) == target;
                dropped = true;
                xdnd::send (d, to, target, atom ("XdndDrop"), { static_cast<long> (source), 0, CurrentTime, 0, 0 });
            }
            else if (e.type == ClientMessage && e.xclient.message_type == atom ("XdndFinished"))
            {
                // From version 5 on the finish says whether the drop was taken.
                result.finished = spoken < 5 || (e.xclient.data.l[1] & 1) != 0;
                if (! result.finished)
                    break;
            }
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    XDestroyWindow (d, source);
    return result;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3 && argc != 4)
    {
        std::fprintf (stderr, "usage: %s path/to/libTollbell.so path/to/song.mid [strict|version5|DRAG_SOURCE]\n", argv[0]);
        return 2;
    }
    // A host keeps running through X errors (GTK's handler logs them): so does this one.
    XSetErrorHandler (
        [] (Display*, XErrorEvent* e)
        {
            std::fprintf (stderr, "X error %d (request %d)\n", e->error_code, e->request_code);
            return 0;
        });
    Display* d = XOpenDisplay (nullptr);
    if (d == nullptr)
    {
        std::printf ("SKIP: no display\n");
        return 77;
    }
    const auto plugin = instantiate (argv[1]);
    const auto uiEntry = reinterpret_cast<const LV2UI_Descriptor* (*)(uint32_t)> (dlsym (plugin.library, "lv2ui_descriptor"));
    const auto* ui = uiEntry != nullptr ? uiEntry (0) : nullptr;
    expect (plugin.instance != nullptr && ui != nullptr, "the plug-in and its editor load");
    if (failures > 0)
        return 1;

    // The host's window and the plug inside it that the editor is made in.
    const Window host = XCreateSimpleWindow (d, DefaultRootWindow (d), 40, 40, 700, 800, 0, 0, 0);
    const Window plug = XCreateSimpleWindow (d, host, 0, 0, 700, 800, 0, 0, 0);
    XMapWindow (d, plug);
    XMapWindow (d, host);
    XSync (d, False);

    static LV2_URID_Map map { nullptr, mapUri };
    LV2_Feature mapFeature { LV2_URID__map, &map };
    LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (plug) };
    LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, plugin.instance };
    const LV2_Feature* features[] { &mapFeature, &parentFeature, &instanceFeature, nullptr };
    LV2UI_Widget widget = nullptr;
    const std::string bundle = std::string (argv[1]).substr (0, std::string (argv[1]).rfind ('/') + 1);
    auto write = [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {};
    auto* handle = ui->instantiate (ui, pluginUri.c_str(), bundle.c_str(), write, nullptr, &widget, features);
    const auto* idleInterface = static_cast<const LV2UI_Idle_Interface*> (ui->extension_data (LV2_UI__idleInterface));
    expect (handle != nullptr && widget != nullptr && idleInterface != nullptr, "the editor opens in the host's plug");
    if (failures > 0)
        return 1;
    const auto editor = static_cast<Window> (reinterpret_cast<uintptr_t> (widget));
    auto idle = [&] { idleInterface->idle (handle); };
    auto idleFor = [&] (int ms)
    {
        for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms); std::chrono::steady_clock::now() < end;)
        {
            idle();
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    };
    idleFor (300);

    // The host names the editor's window as the drop proxy of the plug and of its own window,
    // after the editor is shown.
    const Atom proxyName = XInternAtom (d, "XdndProxy", False);
    for (const Window w : { plug, host })
        XChangeProperty (d, w, proxyName, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&editor), 1);
    XSync (d, False);
    idleFor (1500); // the editor looks at the windows around it once a second

    expect (windowProperty (d, editor, proxyName) == editor, "the editor's window names itself as the proxy");

    if (plugin.descriptor->activate != nullptr)
        plugin.descriptor->activate (plugin.instance); // prepared as a host prepares it before it plays
    const std::string mode = argc > 3 ? argv[3] : "strict";
    if (mode == "strict")
    {
        const auto result = dropOn (d, host, 40 + 350, 40 + 400, "file://" + std::string (argv[2]), idle);
        expect (result.found, "the host's window takes drops through the editor");
        expect (result.accepted, "the editor accepts a MIDI file over it");
        expect (result.asked, "the editor asks for the file");
        expect (result.finished, "the editor finishes the drop");
    }
    else if (mode == "version5")
    {
        // As a GTK or Qt host's window says (Ardour's does): version 5. A source then speaks 5
        // to the proxy, and the editor must take that conversation too.
        const long five = 5;
        XChangeProperty (d, host, XInternAtom (d, "XdndAware", False), XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&five),
                         1);
        XSync (d, False);
        const auto result = dropOn (d, host, 40 + 350, 40 + 400, "file://" + std::string (argv[2]), idle, 5);
        expect (result.accepted, "a version-5 drop on the host's window is accepted");
        expect (result.asked, "the editor asks for the file in version 5");
        expect (result.finished, "the editor finishes the version-5 drop, saying it took it");
    }
    else
    {
        // A real toolkit's drag: a GTK3 or a Qt program's (what file managers are), moved by
        // xdotool from its window onto the host's, which says version 5 as GTK's windows do.
        const long five = 5;
        XChangeProperty (d, host, XInternAtom (d, "XdndAware", False), XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&five),
                         1);
        XSync (d, False);
        // The source's window beside the host's (which stays where the editor was shown).
        // One drag from a fresh source; what the toolkit says of how it ended ("" when it said
        // nothing in time).
        auto dragOnce = [&]() -> std::string
        {
            const std::string command = mode + " file://" + argv[2] + " 800 20";
            FILE* source = popen (command.c_str(), "r");
            if (source == nullptr)
                return "no source";
            char line[256] = {};
            if (std::fgets (line, sizeof (line), source) == nullptr || std::string (line).rfind ("ready", 0) != 0)
            {
                pclose (source);
                return "no window";
            }
            std::thread pointer (
                []
                {
                    // Slow enough for a loaded machine: the toolkit sees the press, the drag past
                    // its threshold, and the target's answer before the release.
                    const int status = std::system (
                        "xdotool mousemove 860 80 sleep 0.3 mousedown 1 sleep 0.3 mousemove 850 90 sleep 0.3 mousemove 840 100 sleep 0.3 "
                        "mousemove 700 200 sleep 0.3 mousemove 500 400 sleep 0.5 mousemove 400 430 sleep 1 mousemove 390 440 sleep 1.5 mouseup 1");
                    if (status != 0)
                        std::fprintf (stderr, "xdotool ended with %d\n", status);
                });
            std::mutex lock;
            std::string outcome;
            std::atomic<bool> answered { false };
            std::thread reader (
                [&]
                {
                    char answer[256] = {};
                    if (std::fgets (answer, sizeof (answer), source) != nullptr)
                    {
                        const std::lock_guard<std::mutex> guard (lock);
                        outcome = answer;
                    }
                    answered = true;
                });
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (40);
            while (! answered && std::chrono::steady_clock::now() < until)
                idleFor (50);
            pointer.join();
            reader.join();
            pclose (source);
            const std::lock_guard<std::mutex> guard (lock);
            return outcome;
        };
        // Synthetic pointer events can be missed by a toolkit on a loaded machine: a drag
        // that ended untaken is tried again, twice at most.
        std::string outcome;
        for (int attempt = 0; attempt < 3 && outcome.rfind ("ended", 0) != 0; ++attempt)
            outcome = dragOnce();
        expect (outcome.rfind ("ended", 0) == 0, "the drag ends taken by the editor (the toolkit says: " + outcome + ")");
    }
    ui->cleanup (handle);
    if (plugin.descriptor->deactivate != nullptr)
        plugin.descriptor->deactivate (plugin.instance);
    plugin.descriptor->cleanup (plugin.instance);
    XDestroyWindow (d, host);
    XCloseDisplay (d);
    std::printf ("%d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
