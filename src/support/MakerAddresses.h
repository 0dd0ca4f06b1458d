#pragma once

#include <juce_core/juce_core.h>

// Where the maker's services live. Set when the plug-in is built (CMake cache options
// TOLLBELL_RELEASE_SERVICE_URL, TOLLBELL_WEBSITE_URL, TOLLBELL_PRODUCT_PAGE_URL,
// TOLLBELL_SUPPORT_EMAIL); an unconfigured build names hosts in the reserved ".invalid"
// domain, which it never contacts.
namespace tollbell::MakerAddresses
{

// The release service's base address (scheme and host, no trailing slash).
juce::String releaseService();
// The maker's website's base address (scheme and host, no trailing slash).
juce::String website();
// The product page, opened when a release names no download address.
juce::String productPage();
// The support mailbox that issue reports are addressed to.
juce::String supportMailbox();

// The release service's page listing every release.
juce::String releasesPage();
// The package of one release on the release service.
juce::String packageAddress (const juce::String& version);
// The built-in licence agreement.
juce::String licenceAgreement();

// False for an address whose host lies in the reserved ".invalid" domain (nothing there
// can answer; an unconfigured build sends nothing).
bool isReachable (const juce::String& address);

} // namespace tollbell::MakerAddresses
