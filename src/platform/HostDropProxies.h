#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tollbell::platform
{

// Files dropped on a host's window that embeds the editor.
//
// An X11 host that embeds the editor's window in windows of its own (an LV2 host's plug and
// the windows around it) names the editor's window as their drop proxy: a file manager
// dropping on the host's window then talks to the editor's window instead, but it accepts a
// proxy only if the proxy names itself, and it names the host's window in what it sends.
// `follow` makes the editor's window name itself and lets JUCE take what arrives under the
// names of the host windows that chose it; `forget` undoes the second before the window
// goes. Message thread only. Elsewhere (macOS, Windows: hosts pass drops on) both do nothing.
class HostDropProxies
{
public:
    HostDropProxies() = default;
    HostDropProxies (const HostDropProxies&) = delete;
    HostDropProxies& operator= (const HostDropProxies&) = delete;
    ~HostDropProxies();

    // Looks at the editor's window and the windows around it again (a host may name its
    // proxies after the editor is shown); a null or new peer forgets the old one's routes.
    void follow (juce::ComponentPeer* peer);
    void forget();

    // The host windows whose drops now reach the editor.
    const std::vector<unsigned long>& routedWindows() const noexcept { return routed; }

private:
    juce::ComponentPeer* peer = nullptr;
    std::vector<unsigned long> routed;
    juce::uint32 lastLook = 0;
};

} // namespace tollbell::platform
