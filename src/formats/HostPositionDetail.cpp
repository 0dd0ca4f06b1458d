/*
 * One atomic slot carries an offered record to the next take, which empties it, so an offer is
 * taken once.
 */
#include "formats/HostPositionDetail.h"

#include <atomic>

namespace tollbell
{

namespace
{
std::atomic<HostPositionDetail*> offered { nullptr };
}

void offerHostPositionDetail (HostPositionDetail* detail) noexcept { offered.store (detail); }

HostPositionDetail* takeOfferedHostPositionDetail() noexcept { return offered.exchange (nullptr); }

} // namespace tollbell
