#pragma once

#include "editor/FindWidget.h"

#include <stdexcept>

namespace tollbell::test
{

// The window's widget named `id`; a test that asks for one the window does not have (or of
// another type) fails with its name.
template <typename Widget>
Widget& widget (juce::Component& root, const juce::String& id)
{
    if (auto* found = findWidget<Widget> (root, id))
        return *found;
    throw std::runtime_error ("no widget \"" + id.toStdString() + "\" of the asked type");
}

} // namespace tollbell::test
