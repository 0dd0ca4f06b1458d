#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <string>

namespace tollbell::test
{

// Sets environment variables for the lifetime of the object and restores them after.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();

    // An empty value unsets the variable.
    void set (const std::string& name, const std::string& value);

private:
    std::map<std::string, std::pair<bool, std::string>> saved;
};

} // namespace tollbell::test
