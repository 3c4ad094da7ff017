#include "ads/exhibit_ads.h"

namespace game {

// The networks behind these calls arrive with the advertising work; until then the calls
// return normally so the scenes can make them.
ExhibitAds& ExhibitAds::Instance() {
    static ExhibitAds* instance = new ExhibitAds();  // never released
    return *instance;
}

void ExhibitAds::InitializeAllAds() {}
void ExhibitAds::ShowQuorrelAd() {}
void ExhibitAds::ShowNimbalInterstitialAd() {}
void ExhibitAds::ShowVistraAdvertisement() {}
void ExhibitAds::ShowVistraRewardedAd() {}

}  // namespace game
