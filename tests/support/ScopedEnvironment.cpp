/*
 * Changes environment variables and puts them back: set records each name's prior value once, and
 * the destructor restores or unsets every recorded name.
 */
#include "support/ScopedEnvironment.h"

#include <cstdlib>
#include <ctime>

namespace tollbell::test
{

void ScopedEnvironment::set (const std::string& name, const std::string& value)
{
    // Only the first set of a name records it, so the destructor restores the value from before
    // this object.
    if (saved.find (name) == saved.end())
    {
        const char* old = std::getenv (name.c_str());
        saved[name] = { old != nullptr, old != nullptr ? old : "" };
    }

    if (value.empty())
        ::unsetenv (name.c_str());
    else
        ::setenv (name.c_str(), value.c_str(), 1);
    ::tzset();
}

ScopedEnvironment::~ScopedEnvironment()
{
    for (const auto& [name, old] : saved)
    {
        if (old.first)
            ::setenv (name.c_str(), old.second.c_str(), 1);
        else
            ::unsetenv (name.c_str());
    }
    ::tzset();
}

} // namespace tollbell::test
