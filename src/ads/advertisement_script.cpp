#include "ads/advertisement_script.h"

#include "ads/exhibit_ads.h"
#include "platform/engine/log.h"

namespace game {

void AdvertisementScript::Start() {
    ExhibitAds& ads = ExhibitAds::Instance();
    // The ad objects already made keep their identifiers; only later ones would see these.
    ads.intsNimbalBanner = NimbalBannerID;
    ads.intsNimbalIntstl = NimbalInterstitialID;
    if (!ads.isForemost) {
        ads.InitializeAllAds();
        ads.isForemost = true;
    }
}

void AdvertisementScript::ShowQuorrelAds() {
    ExhibitAds::Instance().ShowQuorrelAd();
    engine::log::info("Show Quorrel Called!");
}

void AdvertisementScript::ShowNimbalInterstitialAd() {
    engine::log::info("Show Nimbal Interstitial Called!");
    ExhibitAds::Instance().ShowNimbalInterstitialAd();
}

}  // namespace game
