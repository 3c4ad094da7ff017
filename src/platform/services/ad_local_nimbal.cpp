// The local Nimbal: banners, interstitials and the rewarded video.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/ad_local_state.h"

namespace services {

namespace {

using Impl = LocalAdNetworks::Impl;

/// What an ad object holds of its network: it may outlive it.
class NetworkLink {
public:
    // Takes the weak token and not a plain reference, so an ad object held elsewhere can tell that
    // the network has been destroyed. Locking keeps alive only the small pointer holder, not the
    // Impl it points to.
    explicit NetworkLink(Impl& s) : m_token(s.alive) {}
    /// The network, or nullptr once it is gone.
    Impl* get() const {
        auto p = m_token.lock();
        return p ? *p : nullptr;
    }

private:
    std::weak_ptr<Impl*> m_token;
};

// A handle on banner state that lives in Impl: the wish to show and the due frame are single
// fields there, so two banners would steer the same strip. The strip appears once it is both
// wanted and loaded, in whichever order the calls come.
class LocalBanner final : public NimbalBanner {
public:
    LocalBanner(Impl& s, std::string id) : m_link(s), m_id(std::move(id)) {}
    void loadAd(const AdRequest&) override {
        Impl* p = m_link.get();
        if (!p) return;
        Impl& m = *p;
        m.record("Nimbal.banner.loadAd(" + m_id + ")");
        // A repeated load replaces the due frame, so a banner already up can disappear until the
        // new frame is reached. With loads false the frame is never set and the strip stays down.
        if (m.config.nimbalBanner.loads) m.bannerLoadedAt = m.dueAfter(m.config.nimbalBanner.seconds);
    }
    void show() override {
        Impl* p = m_link.get();
        if (!p) return;
        p->record("Nimbal.banner.show()");
        p->bannerWanted = true;
    }
    void hide() override {
        Impl* p = m_link.get();
        if (!p) return;
        p->record("Nimbal.banner.hide()");
        p->bannerWanted = false;
        // Hiding takes effect inside the call, whereas show() only sets the wish and leaves the
        // strip to the next updateBanner().
        p->updateBanner();
    }

private:
    NetworkLink m_link;
    std::string m_id;
};

// One ad per load: loadAd() sets the frame at which the ad is due, and a show that opens a card
// uses it up until the next loadAd(). Unlike the banner's, this load state is kept in the object,
// so several interstitials load independently.
class LocalInterstitial final : public NimbalInterstitial {
public:
    LocalInterstitial(Impl& s, std::string id) : m_link(s), m_id(std::move(id)) {}
    void loadAd(const AdRequest&) override {
        Impl* p = m_link.get();
        if (!p) return;
        Impl& m = *p;
        m.record("Nimbal.interstitial.loadAd(" + m_id + ")");
        m_shown = false;
        m_loadedAt.reset();
        if (m.config.nimbalInterstitial.loads) m_loadedAt = m.dueAfter(m.config.nimbalInterstitial.seconds);
    }
    bool isLoaded() const override {
        Impl* p = m_link.get();
        if (!p) return false;
        const bool loaded = ready(*p);
        p->record("Nimbal.interstitial.isLoaded() -> " + boolText(loaded));
        return loaded;
    }
    void show() override {
        Impl* p = m_link.get();
        if (!p) return;
        p->record("Nimbal.interstitial.show()");
        // m_shown is set only if the card opened; while another card is up the loaded ad is kept
        // and can be shown later.
        if (ready(*p) && p->openCard("Nimbal interstitial", nullptr)) m_shown = true;
    }

private:
    // Compares frames instead of running a task: a load asked for at frame 100 with a wait of 60
    // frames is due at 160, so this is false at 159 and true from 160 on.
    bool ready(const Impl& m) const { return !m_shown && m_loadedAt && m.frame >= *m_loadedAt; }
    NetworkLink m_link;
    std::string m_id;
    std::optional<std::int64_t> m_loadedAt;
    bool m_shown = false;
};

// Works through tasks on the frame clock, since its outcome has to reach subscribers as events. A
// plain reference to Impl is enough: Impl owns the network that holds this object, and only
// Impl::step() runs the tasks that capture it.
class LocalRewardedVideo final : public NimbalRewardedVideo {
public:
    explicit LocalRewardedVideo(Impl& s) : m(s) {}
    void loadAd(const AdRequest&, std::string_view adUnitId) override {
        m.record("Nimbal.rewardedVideo.loadAd(" + std::string(adUnitId) + ")");
        const AdLoadBehaviour& b = m.config.nimbalRewardedVideo;
        // At least one frame ahead, so a load without a wait still reports on a later frame: asked
        // for at frame 50, it is due at 51.
        const std::int64_t due = std::max(m.dueAfter(b.seconds), m.frame + 1);
        // The previous video is dropped at once, so isLoaded() is false until the new load has
        // come in.
        m_loadedAt.reset();
        // Tasks cannot be cancelled, so each load takes a new number and its task compares that
        // with the latest. After loads 1 and 2, the task of load 1 finds 2 in m_attempt and
        // returns without an event.
        const std::uint64_t attempt = ++m_attempt;
        m.later(due, [this, attempt, b] {
            if (attempt != m_attempt) return;  // a newer load replaced this one
            if (b.loads) {
                m_loadedAt = m.frame;
                raise(m_loaded);
            } else {
                raise(m_failed, b.failMessage);
            }
        });
    }
    bool isLoaded() const override {
        const bool loaded = m_loadedAt.has_value();
        m.record("Nimbal.rewardedVideo.isLoaded() -> " + boolText(loaded));
        return loaded;
    }
    void show() override {
        m.record("Nimbal.rewardedVideo.show()");
        if (!m_loadedAt) return;
        // The reward is raised before the close event, both from closeCard(). If another card is
        // up, nothing opens, the loaded video is kept and no event follows.
        if (!m.openCard("Nimbal rewarded video", [this] {
                const Reward r{m.config.rewardType, m.config.rewardAmount};
                raise(m_rewarded, r);
                raise(m_closed);
            }))
            return;
        m_loadedAt.reset();  // used up; the game asks for the next one itself
        // step() runs due tasks before the card timer, so after a show made between steps these
        // two events precede the reward even when the timer closes the card on the very next step.
        m.nextFrame([this] {
            raise(m_opening);
            raise(m_started);
        });
    }
    void onAdLoaded(Handler h, const void* owner) override { subscribe("loaded", m_loaded, std::move(h), owner); }
    void onAdFailedToLoad(FailedHandler h, const void* owner) override {
        subscribe("failedToLoad", m_failed, std::move(h), owner);
    }
    void onAdOpening(Handler h, const void* owner) override { subscribe("opening", m_opening, std::move(h), owner); }
    void onAdStarted(Handler h, const void* owner) override { subscribe("started", m_started, std::move(h), owner); }
    void onAdClosed(Handler h, const void* owner) override { subscribe("closed", m_closed, std::move(h), owner); }
    void onAdRewarded(RewardedHandler h, const void* owner) override {
        subscribe("rewarded", m_rewarded, std::move(h), owner);
    }
    void onAdLeavingApplication(Handler h, const void* owner) override {
        subscribe("leavingApplication", m_leaving, std::move(h), owner);
    }
    // Matches by owner pointer in all seven lists. Handlers subscribed without an owner carry
    // nullptr, so passing nullptr drops those.
    void unsubscribe(const void* owner) override {
        m.record("Nimbal.rewardedVideo.unsubscribe()");
        auto drop = [owner](auto& list) { std::erase_if(list, [owner](const auto& e) { return e.owner == owner; }); };
        drop(m_loaded), drop(m_opening), drop(m_started), drop(m_closed), drop(m_leaving), drop(m_failed),
            drop(m_rewarded);
    }

private:
    template <class H>
    struct Subscriber {
        const void* owner;
        H handler;
    };

    template <class H>
    void subscribe(const char* event, std::vector<Subscriber<H>>& list, H h, const void* owner) {
        m.record(std::string("Nimbal.rewardedVideo.subscribe(") + event + ")");
        list.push_back({owner, std::move(h)});
    }
    template <class H, class... A>
    static void raise(const std::vector<Subscriber<H>>& list, const A&... args) {
        // A copy: a handler may unsubscribe while the event runs.
        const auto copy = list;
        // A handler added during the event is first called at the next one; a handler removed
        // during it is still called this time if its turn had not come.
        for (const auto& e : copy) e.handler(args...);
    }

    Impl& m;
    std::optional<std::int64_t> m_loadedAt;
    std::uint64_t m_attempt = 0;
    std::vector<Subscriber<Handler>> m_loaded, m_opening, m_started, m_closed, m_leaving;
    std::vector<Subscriber<FailedHandler>> m_failed;
    std::vector<Subscriber<RewardedHandler>> m_rewarded;
};

class LocalNimbal final : public NimbalNetwork {
public:
    explicit LocalNimbal(Impl& s) : m(s), m_rewarded(s) {}
    std::shared_ptr<NimbalBanner> createBanner(std::string_view adUnitId, AdSize, AdPosition) override {
        // Size and position have a single value each, so the record spells them out as fixed text.
        m.record("Nimbal.createBanner(" + std::string(adUnitId) + ", SmartBanner, Top)");
        return std::make_shared<LocalBanner>(m, std::string(adUnitId));
    }
    std::shared_ptr<NimbalInterstitial> createInterstitial(std::string_view adUnitId) override {
        m.record("Nimbal.createInterstitial(" + std::string(adUnitId) + ")");
        return std::make_shared<LocalInterstitial>(m, std::string(adUnitId));
    }
    // Returns the same object each time; unlike the shared banners and interstitials, it is
    // destroyed with the network.
    NimbalRewardedVideo& rewardedVideo() override {
        m.record("Nimbal.rewardedVideo()");
        return m_rewarded;
    }
    void setiOSAppPauseOnBackground(bool pause) override {
        m.record("Nimbal.setiOSAppPauseOnBackground(" + boolText(pause) + ")");
    }

private:
    Impl& m;
    LocalRewardedVideo m_rewarded;
};

}  // namespace

std::unique_ptr<NimbalNetwork> makeLocalNimbal(Impl& state) { return std::make_unique<LocalNimbal>(state); }

}  // namespace services
