#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tollbell
{

// The widget with component ID `id` inside `root` (at any depth, depth first), or nullptr
// when there is none of type Widget. The plug-in window names each of its widgets so (see
// the editor): tools and tests find them by name, never by reaching into the window.
template <typename Widget>
Widget* findWidget (juce::Component& root, const juce::String& id)
{
    for (auto* child : root.getChildren())
    {
        if (child->getComponentID() == id)
            if (auto* widget = dynamic_cast<Widget*> (child))
                return widget;
        if (auto* inner = findWidget<Widget> (*child, id))
            return inner;
    }
    return nullptr;
}

} // namespace tollbell
