/*
 * Pins down the exact network calls and log lines produced by the ad facade, the scene's
 * advertisement script and the rewarded-video component, using the local networks of the fixture.
 * A typical test installs a configuration, starts a component, clears what starting recorded, then
 * asks for an ad and compares whole lists. Two clocks run separately: frame() starts and removes
 * components, while step() advances the networks, so loads, closings and show results arrive only
 * through step(). A configuration has to be installed before the component that is to use it
 * starts.
 */
#include "ads/advertisement_script.h"
#include "ads/corvane_demo_script.h"
#include "ads_fixture.h"

using Lines = std::vector<std::string>;

TEST_F(AdsTest, FirstAdvertisementScriptInitialisesEveryNetworkOnceInOrder) {
    startAdvertisementScript("banner-1", "inter-1");
    const auto& ads = game::ExhibitAds::Instance();
    EXPECT_TRUE(ads.isForemost);
    EXPECT_EQ(networks().calls(),
              (Lines{"Quorrel.cacheInterstitial()", "Nimbal.createBanner(banner-1, SmartBanner, Top)",
                     "Nimbal.banner.loadAd(banner-1)", "Nimbal.banner.show()", "Nimbal.createInterstitial(inter-1)",
                     "Nimbal.interstitial.loadAd(inter-1)", "Vistra.isSupported() -> true",
                     "Vistra.initialize(4711023, false)"}));

    // A later scene with other identifiers changes the fields, makes no call, and the ad
    // objects keep the identifiers they were made with.
    networks().clearCalls();
    // Goes through a second Start() on the same facade: the fields take the new identifiers, but
    // the one-time setup is not repeated.
    startAdvertisementScript("banner-2", "inter-2");
    EXPECT_EQ(ads.intsNimbalBanner, "banner-2");
    EXPECT_EQ(ads.intsNimbalIntstl, "inter-2");
    EXPECT_TRUE(networks().calls().empty());
    game::ExhibitAds::Instance().ShowNimbalInterstitialAd();
    EXPECT_EQ(networks().calls(), (Lines{"Nimbal.interstitial.isLoaded() -> true", "Nimbal.interstitial.show()"}));
    EXPECT_EQ(ads.ExhibitAdCounter, 0);
}

TEST_F(AdsTest, UnsupportedVistraIsNeverInitialised) {
    services::AdsConfig c;
    c.vistraSupported = false;
    // Replaces the networks that SetUp() installed, before any script has started, so the facade
    // is set up against this configuration.
    install(c);
    startAdvertisementScript("b", "i");
    // The support check being the last call shows that no Vistra.initialize followed it.
    EXPECT_EQ(networks().calls().back(), "Vistra.isSupported() -> false");
}

// One row of the fallback table: the state of the networks and the full list of calls that a
// single request for an interstitial must make.
struct InterstitialCase {
    const char* name;
    // False leaves out the advertisement script, so the facade is asked for an ad with no ad
    // objects made.
    bool initialise;
    bool interstitialLoads;
    bool vistraSupported;
    std::vector<std::string> calls;
};

class InterstitialFallback : public AdsTest, public ::testing::WithParamInterface<InterstitialCase> {};

TEST_P(InterstitialFallback, ShowsTheInterstitialOrTheVistraDefaultPlacement) {
    const InterstitialCase& p = GetParam();
    services::AdsConfig c;
    c.nimbalInterstitial.loads = p.interstitialLoads;
    c.vistraSupported = p.vistraSupported;
    install(c);
    if (p.initialise) startAdvertisementScript("b", "i");
    // Drops the calls made while starting, so the comparison covers the request alone, and an
    // extra call fails it as much as a missing one.
    networks().clearCalls();
    game::ExhibitAds::Instance().ShowNimbalInterstitialAd();
    EXPECT_EQ(networks().calls(), p.calls);
    // The facade itself logs nothing here; the "Show Nimbal Interstitial Called!" line comes from
    // AdvertisementScript, which this test bypasses.
    EXPECT_TRUE(gameLog().empty());
}

// The lambda turns each row's name into part of the test's name, so names must be unique and hold
// only characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterstitialFallback,
    ::testing::Values(
        InterstitialCase{
            "Loaded", true, true, true, {"Nimbal.interstitial.isLoaded() -> true", "Nimbal.interstitial.show()"}},
        InterstitialCase{"NotLoadedVistraReady",
                         true,
                         false,
                         true,
                         {"Nimbal.interstitial.isLoaded() -> false", "Vistra.isReady(defaultVideo) -> true",
                          "Vistra.show(defaultVideo)"}},
        InterstitialCase{"NotLoadedVistraUnsupported",
                         true,
                         false,
                         false,
                         {"Nimbal.interstitial.isLoaded() -> false", "Vistra.isReady(defaultVideo) -> false"}},
        // Before any AdvertisementScript has started there is no interstitial and Vistra is
        // not initialised: the call returns normally and shows nothing.
        InterstitialCase{"BeforeInitialisation", false, true, true, {"Vistra.isReady(defaultVideo) -> false"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An interstitial that has been shown no longer counts as loaded, so the second request falls
// through to Vistra.
TEST_F(AdsTest, TheOneInterstitialIsUsedOnceThenVistraTakesOver) {
    startAdvertisementScript("b", "i");
    auto& ads = game::ExhibitAds::Instance();
    ads.ShowNimbalInterstitialAd();
    step();  // the headless card closes
    networks().clearCalls();
    ads.ShowNimbalInterstitialAd();
    EXPECT_EQ(networks().calls(), (Lines{"Nimbal.interstitial.isLoaded() -> false",
                                         "Vistra.isReady(defaultVideo) -> true", "Vistra.show(defaultVideo)"}));
}

TEST_F(AdsTest, AnInterstitialStillLoadingFallsBack) {
    services::AdsConfig c;
    c.nimbalInterstitial.seconds = 1;
    install(c);
    startAdvertisementScript("b", "i");
    networks().clearCalls();
    game::ExhibitAds::Instance().ShowNimbalInterstitialAd();
    // Only the first call matters here: it tells whether the interstitial was ready, whatever the
    // fallback does afterwards.
    EXPECT_EQ(networks().calls().front(), "Nimbal.interstitial.isLoaded() -> false");
    // Sixty steps have to cover the one second of loading, which takes a network step as a
    // sixtieth of a second.
    step(60);
    networks().clearCalls();
    game::ExhibitAds::Instance().ShowNimbalInterstitialAd();
    EXPECT_EQ(networks().calls().front(), "Nimbal.interstitial.isLoaded() -> true");
}

TEST_F(AdsTest, VistraNotReadyShowsNothingAndLogsNothing) {
    services::AdsConfig c;
    c.vistraReadySeconds = 2;
    install(c);
    startAdvertisementScript("b", "i");
    // Empties the log as well as the recorded calls, because the whole log is compared below.
    clear();
    game::ExhibitAds::Instance().ShowVistraAdvertisement();
    EXPECT_EQ(networks().calls(), (Lines{"Vistra.isReady(defaultVideo) -> false"}));
    // Five steps are far short of the two seconds Vistra needs, and they would bring out any late
    // result. The log still holds just the echo of the readiness check.
    step(5);
    EXPECT_EQ(log(), (Lines{"info CALL Vistra.isReady(defaultVideo) -> false"}));
}

struct ResultCase {
    const char* name;
    bool supported;
    // Handed to the network as the outcome of the show: 2 logs a completed video, 1 a skipped one,
    // 0 a failure, and another value such as 7 logs nothing.
    int result;
    std::vector<std::string> log;
};

class RewardedResult : public AdsTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(RewardedResult, LogsTheShowResultOnALaterFrame) {
    const ResultCase& p = GetParam();
    services::AdsConfig c;
    c.vistraSupported = p.supported;
    c.vistraShowResult = p.result;
    install(c);
    startAdvertisementScript("b", "i");
    clear();
    game::ExhibitAds::Instance().ShowVistraRewardedAd();
    // No readiness test: the show always reaches the network.
    EXPECT_EQ(networks().calls(), (Lines{"Vistra.show(rewardedVideo, options)"}));
    // Still empty right after the show: the result comes through a callback during a later step,
    // not from within the call.
    EXPECT_TRUE(gameLog().empty());
    step(2);
    EXPECT_EQ(gameLog(), p.log);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RewardedResult,
    ::testing::Values(ResultCase{"Finished", true, 2, {"info Video completed - Offer a reward to the player"}},
                      ResultCase{"Skipped", true, 1, {"warning Video was skipped - Do NOT reward the player"}},
                      ResultCase{"Failed", true, 0, {"error Video failed to show"}},
                      ResultCase{"OtherValue", true, 7, {}},
                      // Never initialised, so the network reports a failure.
                      ResultCase{"Unsupported", false, 2, {"error Video failed to show"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The two methods differ in order: the Quorrel one calls the network and then logs, the Nimbal one
// logs first. Comparing the full log, with its call echoes, is what makes this visible.
TEST_F(AdsTest, AdvertisementScriptShowsLogInTheirOwnOrder) {
    startAdvertisementScript("b", "i");
    clear();
    game::AdvertisementScript::ShowQuorrelAds();
    game::AdvertisementScript::ShowNimbalInterstitialAd();
    EXPECT_EQ(log(), (Lines{"info CALL Quorrel.showInterstitial()", "info Show Quorrel Called!",
                            "info Show Nimbal Interstitial Called!", "info CALL Nimbal.interstitial.isLoaded() -> true",
                            "info CALL Nimbal.interstitial.show()"}));
}

// Without a banner object both methods return without a network call; once a script has started,
// each makes exactly one.
TEST_F(AdsTest, BannerRevealAndConcealAreSafeBeforeInitialisation) {
    auto& ads = game::ExhibitAds::Instance();
    ads.RevealNimbalBanner();
    ads.ConcealNimbalBanner();
    EXPECT_TRUE(networks().calls().empty());
    startAdvertisementScript("b", "i");
    networks().clearCalls();
    ads.ConcealNimbalBanner();
    ads.RevealNimbalBanner();
    EXPECT_EQ(networks().calls(), (Lines{"Nimbal.banner.hide()", "Nimbal.banner.show()"}));
}

// --- the rewarded-video component ---------------------------------------------------------

TEST_F(AdsTest, RewardedVideoStartRequestsAndSubscribesInOrder) {
    auto& s = add<game::CorvaneDemoScript>("video");
    // Set between adding the component and the frame that starts it, since Start() already
    // requests the video with this identifier.
    s.adUnitId = "reward-1";
    frame();
    // The load is requested before the handlers are subscribed. No event is lost by that, because
    // the network reports the outcome only in a later step().
    EXPECT_EQ(networks().calls(),
              (Lines{"Nimbal.rewardedVideo()", "Nimbal.rewardedVideo.loadAd(reward-1)",
                     "Nimbal.setiOSAppPauseOnBackground(true)", "Nimbal.rewardedVideo.subscribe(rewarded)",
                     "Nimbal.rewardedVideo.subscribe(loaded)", "Nimbal.rewardedVideo.subscribe(failedToLoad)",
                     "Nimbal.rewardedVideo.subscribe(opening)", "Nimbal.rewardedVideo.subscribe(started)",
                     "Nimbal.rewardedVideo.subscribe(closed)", "Nimbal.rewardedVideo.subscribe(leavingApplication)"}));
}

TEST_F(AdsTest, ARewardedVideoComponentTakesItsHandlersAlongWhenItGoes) {
    // The network's video object lives for the process; every repair scene's component
    // subscribes anew, so handlers left behind would pile up for the whole run.
    auto& video = networks().nimbal().rewardedVideo();
    int calls = 0;
    // Only its address is used, as the key under which the handler below is registered and later
    // removed.
    const int owner = 0;
    video.onAdLoaded([&calls] { ++calls; }, &owner);
    auto& s = add<game::CorvaneDemoScript>("video");
    frame();
    networks().clearCalls();
    // Destroying takes effect in the next frame(), and that is when the component must
    // unsubscribe, once for all its handlers.
    s.gameObject().destroy();
    frame();
    EXPECT_EQ(networks().calls(), (Lines{"Nimbal.rewardedVideo.unsubscribe()"}));
    video.unsubscribe(&owner);
    clear();
    // Asks the network directly for a new video, so a loaded event would reach any handler still
    // registered. Neither the test's counter nor the component's log line may react.
    video.loadAd(services::AdRequest{}, "reward-1");
    step(2);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(gameLog().empty());
}

TEST_F(AdsTest, LoadedRewardedVideoShowsWithItsEventsLogged) {
    startAdvertisementScript("b", "i");
    auto& s = add<game::CorvaneDemoScript>("video");
    frame();
    clear();
    // Completes the load requested at Start(), which must be done before the show below can find a
    // video ready.
    step();
    EXPECT_EQ(gameLog(), (Lines{"info HandleRewardBasedVideoLoaded event received"}));
    clear();
    s.ShowRewardBasedVideo();
    EXPECT_EQ(networks().calls(), (Lines{"Nimbal.rewardedVideo.isLoaded() -> true", "Nimbal.rewardedVideo.show()"}));
    step(3);
    // Rewarded logs nothing; no new video is requested.
    EXPECT_EQ(gameLog(), (Lines{"info HandleRewardBasedVideoOpened event received",
                                "info HandleRewardBasedVideoStarted event received",
                                "info HandleRewardBasedVideoClosed event received"}));
    EXPECT_EQ(networks().calls().size(), 2u);
}

TEST_F(AdsTest, RewardedVideoNotLoadedFallsBackToVistraThenLogs) {
    services::AdsConfig c;
    c.nimbalRewardedVideo.loads = false;
    c.nimbalRewardedVideo.failMessage = "No fill";
    install(c);
    startAdvertisementScript("b", "i");
    auto& s = add<game::CorvaneDemoScript>("video");
    frame();
    clear();
    step();
    EXPECT_EQ(gameLog(), (Lines{"info HandleRewardBasedVideoFailedToLoad event received with message: No fill"}));
    clear();
    s.ShowRewardBasedVideo();
    // The "not ready yet" line is logged even though the Vistra video was started just before it;
    // the fallback's own result follows in a later step.
    EXPECT_EQ(log(),
              (Lines{"info CALL Nimbal.rewardedVideo.isLoaded() -> false",
                     "info CALL Vistra.show(rewardedVideo, options)", "info Reward based video ad is not ready yet"}));
    step(2);
    EXPECT_EQ(gameLog(), (Lines{"info Reward based video ad is not ready yet",
                                "info Video completed - Offer a reward to the player"}));
}

// Here the load is still pending when the component goes, so its completion must not call into the
// destroyed object.
TEST_F(AdsTest, EventsForAComponentThatIsGoneAreDropped) {
    auto& s = add<game::CorvaneDemoScript>("video");
    frame();
    s.gameObject().destroy();
    frame();
    clear();
    step(3);  // the load completes after the scene that asked for it has gone
    EXPECT_TRUE(gameLog().empty());
}

TEST_F(AdsTest, AdObjectsOutlivingTheirNetworkDoNothing) {
    startAdvertisementScript("b", "i");
    install();  // the first networks are gone, as at the end of one run of the game
    auto& ads = game::ExhibitAds::Instance();
    ads.ShowNimbalInterstitialAd();
    ads.ConcealNimbalBanner();
    // The facade still holds ad objects made by the first networks, and these make no calls on the
    // new ones. The show therefore falls through to Vistra, which is not ready because the new
    // networks were never initialised.
    EXPECT_EQ(networks().calls(), (Lines{"Vistra.isReady(defaultVideo) -> false"}));
}
