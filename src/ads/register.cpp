/*
 * Makes the ad component types known to the registry: AdvertisementScript's fields are listed
 * here, while CorvaneDemoScript registers its own through its static method.
 */
#include "ads/register.h"
#include "ads/advertisement_script.h"
#include "ads/corvane_demo_script.h"
#include "platform/engine/registry.h"

namespace game {

void registerAdsComponents(engine::ComponentRegistry& registry) {
    registry.add<AdvertisementScript>()
        .field("NimbalBannerID", &AdvertisementScript::NimbalBannerID)
        .field("NimbalInterstitialID", &AdvertisementScript::NimbalInterstitialID);
    CorvaneDemoScript::registerType(registry);
}

}  // namespace game
