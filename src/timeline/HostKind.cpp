#include "timeline/HostKind.h"

namespace tollbell
{

const char* hostShortName (HostKind kind) noexcept
{
    switch (kind)
    {
    case HostKind::Logic: return "logic";
    case HostKind::Cubase: return "cubase";
    case HostKind::ProTools: return "protools";
    case HostKind::Generic: return "generic";
    }
    return "generic";
}

const char* hostRecordEngineId (HostKind kind) noexcept
{
    switch (kind)
    {
    case HostKind::Logic: return "logic-dense-repair-v5";
    case HostKind::Cubase: return "cubase-rec-deferred-v5";
    case HostKind::ProTools: return "protools-aax-v1";
    case HostKind::Generic: return "cubase-rec-deferred-v5";
    }
    return "generic";
}

} // namespace tollbell
