/*
 * Builds the maker's addresses from values fixed when the plug-in is built, with no trailing slash
 * on the two bases, and tells whether an address can answer at all.
 */
#include "support/MakerAddresses.h"

namespace tollbell::MakerAddresses
{

namespace
{
juce::String withoutTrailingSlash (juce::String address)
{
    while (address.endsWithChar ('/'))
        address = address.dropLastCharacters (1);
    return address;
}
} // namespace

juce::String releaseService() { return withoutTrailingSlash (TOLLBELL_RELEASE_SERVICE_URL); }
juce::String website() { return withoutTrailingSlash (TOLLBELL_WEBSITE_URL); }
juce::String productPage() { return TOLLBELL_PRODUCT_PAGE_URL; }
juce::String supportMailbox() { return TOLLBELL_SUPPORT_EMAIL; }

juce::String releasesPage() { return releaseService() + "/releases/"; }
juce::String packageAddress (const juce::String& version) { return releaseService() + "/releases/Tollbell-" + version + "-mac.pkg"; }
juce::String licenceAgreement() { return website() + "/tb/eula/"; }

bool isReachable (const juce::String& address)
{
    // Case and trailing dots are ignored: "X.INVALID." counts as "x.invalid" and is unreachable,
    // as is an address with no host.
    const auto host = juce::URL (address).getDomain().toLowerCase().trimCharactersAtEnd (".");
    return host.isNotEmpty() && host != "invalid" && ! host.endsWith (".invalid");
}

} // namespace tollbell::MakerAddresses
