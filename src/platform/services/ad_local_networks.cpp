#include "platform/services/ad_local_networks.h"
#include "platform/engine/bounded.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/time.h"
#include "platform/engine/world.h"
#include "platform/toolkit/toolkit.h"

namespace services {

namespace {

// Above anything a scene draws.
constexpr int kBannerOrder = 31000;
constexpr int kCardOrder = 32000;

std::string boolText(bool b) { return b ? "true" : "false"; }

/// The card's close control: a release on it closes the card.
class AdCloseControl final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "AdCloseControl";
    std::function<void()> onClose;
    void onPointerUp() override {
        if (onClose) onClose();
    }
    std::string_view typeName() const override { return kTypeName; }
};

engine::GameObject& addSprite(engine::GameObject& parent, std::string name, const char* sprite, engine::Vector2 size,
                              engine::Vector3 at, int order, engine::Color color = {1, 1, 1, 1}) {
    engine::GameObject& o = parent.createChild(std::move(name));
    o.setLocalPosition(at);
    auto& r = o.addComponent<engine::SpriteRenderer>();
    r.sprite = sprite;
    r.size = size;
    r.color = color;
    r.sortingOrder = order;
    return o;
}

void addText(engine::GameObject& parent, std::string name, std::string text, float fontSize, engine::Vector3 at,
             engine::Vector2 size, int order, engine::Color color) {
    engine::GameObject& o = parent.createChild(std::move(name));
    o.setLocalPosition(at);
    auto& t = o.addComponent<toolkit::TextMesh>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    t.size = size;
    t.color = color;
    t.sortingOrder = order;
}

}  // namespace

// --- shared state ---------------------------------------------------------------------------

struct LocalAdNetworks::Impl {
    struct Task {
        std::int64_t due;
        std::function<void()> run;
    };
    struct Card {
        std::string label;
        std::function<void()> onClosed;
        std::int64_t openedAt = 0;
        engine::GameObject* view = nullptr;
        engine::GameObject* close = nullptr;
    };

    Impl(LocalAdNetworks& owner, const AdsConfig& c, Mode m) : self(owner), config(c), mode(m) {}

    LocalAdNetworks& self;
    const AdsConfig& config;
    Mode mode;
    engine::World* world = nullptr;
    std::shared_ptr<Impl*> alive = std::make_shared<Impl*>(this);
    std::int64_t frame = 0;
    std::vector<Task> tasks;
    std::vector<std::string> calls;
    std::optional<Card> card;
    bool bannerWanted = false;  // shown and not hidden
    std::optional<std::int64_t> bannerLoadedAt;
    engine::GameObject* bannerView = nullptr;

    std::unique_ptr<QuorrelNetwork> quorrel;
    std::unique_ptr<NimbalNetwork> nimbal;
    std::unique_ptr<VistraNetwork> vistra;

    std::function<void(const std::string&)> observer;
    void record(std::string call) {
        if (observer) observer(call);
        engine::appendBounded(calls, std::move(call));
    }
    /// When a load asked for now completes (it may still fail).
    std::int64_t dueAfter(float seconds) const { return frame + engine::secondsToFrames(seconds); }
    void later(std::int64_t due, std::function<void()> run) { tasks.push_back({due, std::move(run)}); }
    void nextFrame(std::function<void()> run) { later(frame + 1, std::move(run)); }

    bool openCard(std::string label, std::function<void()> onClosed) {
        if (card) return false;
        card = Card{std::move(label), std::move(onClosed), frame};
        buildCardView();
        return true;
    }
    void closeCard() {
        if (!card) return;
        Card c = std::move(*card);
        card.reset();
        if (c.view && !c.view->destroyed()) c.view->destroy();
        if (c.onClosed) c.onClosed();
    }

    void step() {
        ++frame;
        // Tasks may add tasks; those wait for a later frame.
        std::vector<Task> due;
        for (auto it = tasks.begin(); it != tasks.end();) {
            if (it->due <= frame) {
                due.push_back(std::move(*it));
                it = tasks.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& t : due) t.run();

        if (card) {
            const std::int64_t up = frame - card->openedAt;
            if (mode == Mode::Headless || !world) {
                if (up >= engine::secondsToFrames(config.cardSeconds)) closeCard();
            } else if (card->close && !card->close->activeSelf() &&
                       up >= engine::secondsToFrames(config.closeDelaySeconds)) {
                card->close->setActive(true);
            }
        }
        updateBannerView();
    }

    // --- views ------------------------------------------------------------------------------

    void buildCardView() {
        if (!world) return;
        engine::GameObject& root = world->createObject("TestAdCard");
        root.setKeepAlive(true);
        // Modal: no press reaches the game, and the back key closes the card as a phone's back
        // closes a real interstitial, and does nothing else.
        auto& modal = root.addComponent<engine::ModalLayer>();
        modal.order = kCardOrder;
        std::weak_ptr<Impl*> token = alive;
        modal.onBack = [token] {
            if (auto p = token.lock()) (*p)->closeCard();
        };
        engine::GameObject& shade =
            addSprite(root, "TestAdCardShade", "sprites/ads/shade.svg", {20, 12}, {}, kCardOrder, {1, 1, 1, 0.6f});
        shade.addComponent<engine::BoxCollider2D>();
        addSprite(root, "TestAdCardPanel", "sprites/ads/card.svg", {12, 7.2f}, {}, kCardOrder + 1);
        addText(root, "TestAdCardTitle", "TEST ADVERTISEMENT", 0.7f, {0, 1.9f, 0}, {10, 1}, kCardOrder + 2,
                {0.2f, 0.2f, 0.35f, 1});
        addText(root, "TestAdCardLabel", card->label, 0.5f, {0, 0.2f, 0}, {10, 1}, kCardOrder + 2,
                {0.3f, 0.3f, 0.45f, 1});
        addText(root, "TestAdCardNote", "no real advertisement is shown", 0.35f, {0, -0.9f, 0}, {10, 0.6f},
                kCardOrder + 2, {0.4f, 0.4f, 0.5f, 1});
        engine::GameObject& close =
            addSprite(root, "TestAdCardClose", "sprites/ads/close.svg", {1, 1}, {5.2f, 2.8f, 0}, kCardOrder + 3);
        close.addComponent<engine::BoxCollider2D>().size = {1.3f, 1.3f};
        close.addComponent<AdCloseControl>().onClose = [token] {
            if (auto p = token.lock()) (*p)->closeCard();
        };
        // In a window the player closes the card once its control appears.
        close.setActive(false);
        card->view = &root;
        card->close = &close;
        layoutCardView();
    }

    /// Fits the card to the loaded scene's camera; a card kept across a scene load is laid out
    /// again for the camera of the scene it is now shown in.
    void layoutCardView() {
        if (!card || !card->view || card->view->destroyed()) return;
        engine::Vector3 centre{};
        // Laid out for a camera 5 units high, scaled to the scene's camera. The shade covers
        // just over the visible area, whatever the screen's aspect.
        float scale = 1;
        engine::Vector2 cover{20, 12};
        // Without a camera (a bare world) the card is drawn around the origin.
        if (const engine::Camera* cam = world->tryMainCamera()) {
            const engine::Vector3 p = cam->gameObject().position();
            centre = {p.x, p.y, 0};
            const engine::Vector2 half = cam->halfExtents(world->screenSize());
            scale = half.y / 5;
            cover = {(half.x * 2 + 2) / scale, (half.y * 2 + 2) / scale};
        }
        engine::GameObject& root = *card->view;
        root.setPosition(centre);
        root.setLocalScale({scale, scale, 1});
        engine::GameObject& shade = root.child(0);
        shade.component<engine::SpriteRenderer>().size = cover;
        shade.component<engine::BoxCollider2D>().size = cover;
    }

    void updateBannerView() {
        if (!world) return;
        const bool visible = bannerWanted && bannerLoadedAt && frame >= *bannerLoadedAt;
        if (!visible) {
            if (bannerView) bannerView->setActive(false);
            return;
        }
        const engine::Camera* cam = world->tryMainCamera();
        if (!cam) return;  // nothing to place it against until a scene with a camera is up
        const engine::Vector2 half = cam->halfExtents(world->screenSize());
        const engine::Vector3 c = cam->gameObject().position();
        const float bannerScale = half.y / 5;
        const engine::Vector3 at{c.x, c.y + half.y - 0.45f * bannerScale, 0};
        if (!bannerView) {
            engine::GameObject& root = world->createObject("TestAdBanner");
            root.setKeepAlive(true);
            addSprite(root, "TestAdBannerStrip", "sprites/ads/banner.svg", {8, 0.9f}, {}, kBannerOrder);
            addText(root, "TestAdBannerLabel", "TEST AD  -  Nimbal banner", 0.4f, {0, 0, 0}, {7.5f, 0.6f},
                    kBannerOrder + 1, {0.2f, 0.2f, 0.35f, 1});
            bannerView = &root;
        }
        bannerView->setActive(true);
        bannerView->setPosition(at);
        bannerView->setLocalScale({bannerScale, bannerScale, 1});
    }

    void sceneLoaded() {
        layoutCardView();
        updateBannerView();
    }

    void forget(const engine::GameObject& o) {
        if (bannerView == &o) bannerView = nullptr;
        if (card && card->view == &o) card->view = nullptr, card->close = nullptr;
    }
};

namespace {

using Impl = LocalAdNetworks::Impl;

// --- Quorrel --------------------------------------------------------------------------------

class LocalQuorrel final : public QuorrelNetwork {
public:
    explicit LocalQuorrel(Impl& s) : m(s) {}
    void cacheInterstitial() override {
        m.record("Quorrel.cacheInterstitial()");
        cache();
    }
    void showInterstitial() override {
        m.record("Quorrel.showInterstitial()");
        if (!m_cachedAt || m.frame < *m_cachedAt) return;
        if (m.openCard("Quorrel interstitial", nullptr)) {
            // The network caches the next one by itself.
            m_cachedAt.reset();
            cache();
        }
    }

private:
    void cache() {
        if (m.config.quorrel.loads) m_cachedAt = m.dueAfter(m.config.quorrel.seconds);
    }
    Impl& m;
    std::optional<std::int64_t> m_cachedAt;
};

// --- Nimbal ---------------------------------------------------------------------------------

/// What an ad object holds of its network: it may outlive it.
class NetworkLink {
public:
    explicit NetworkLink(Impl& s) : m_token(s.alive) {}
    /// The network, or nullptr once it is gone.
    Impl* get() const {
        auto p = m_token.lock();
        return p ? *p : nullptr;
    }

private:
    std::weak_ptr<Impl*> m_token;
};

class LocalBanner final : public NimbalBanner {
public:
    LocalBanner(Impl& s, std::string id) : m_link(s), m_id(std::move(id)) {}
    void loadAd(const AdRequest&) override {
        Impl* p = m_link.get();
        if (!p) return;
        Impl& m = *p;
        m.record("Nimbal.banner.loadAd(" + m_id + ")");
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
        p->updateBannerView();
    }

private:
    NetworkLink m_link;
    std::string m_id;
};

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
        if (ready(*p) && p->openCard("Nimbal interstitial", nullptr)) m_shown = true;
    }

private:
    bool ready(const Impl& m) const { return !m_shown && m_loadedAt && m.frame >= *m_loadedAt; }
    NetworkLink m_link;
    std::string m_id;
    std::optional<std::int64_t> m_loadedAt;
    bool m_shown = false;
};

class LocalRewardedVideo final : public NimbalRewardedVideo {
public:
    explicit LocalRewardedVideo(Impl& s) : m(s) {}
    void loadAd(const AdRequest&, std::string_view adUnitId) override {
        m.record("Nimbal.rewardedVideo.loadAd(" + std::string(adUnitId) + ")");
        const AdLoadBehaviour& b = m.config.nimbalRewardedVideo;
        const std::int64_t due = std::max(m.dueAfter(b.seconds), m.frame + 1);
        m_loadedAt.reset();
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
        if (!m.openCard("Nimbal rewarded video", [this] {
                const Reward r{m.config.rewardType, m.config.rewardAmount};
                raise(m_rewarded, r);
                raise(m_closed);
            }))
            return;
        m_loadedAt.reset();  // used up; the game asks for the next one itself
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
        m.record("Nimbal.createBanner(" + std::string(adUnitId) + ", SmartBanner, Top)");
        return std::make_shared<LocalBanner>(m, std::string(adUnitId));
    }
    std::shared_ptr<NimbalInterstitial> createInterstitial(std::string_view adUnitId) override {
        m.record("Nimbal.createInterstitial(" + std::string(adUnitId) + ")");
        return std::make_shared<LocalInterstitial>(m, std::string(adUnitId));
    }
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

// --- Vistra ---------------------------------------------------------------------------------

class LocalVistra final : public VistraNetwork {
public:
    explicit LocalVistra(Impl& s) : m(s) {}
    bool isSupported() const override {
        m.record("Vistra.isSupported() -> " + boolText(m.config.vistraSupported));
        return m.config.vistraSupported;
    }
    void initialize(std::string_view gameId, bool testMode) override {
        m.record("Vistra.initialize(" + std::string(gameId) + ", " + boolText(testMode) + ")");
        if (!m.config.vistraSupported || m_initialized) return;
        m_initialized = true;
        m_firstReady = m.dueAfter(m.config.vistraReadySeconds);
    }
    bool isReady(std::string_view placement) const override {
        const bool ready = readyNow(placement);
        m.record("Vistra.isReady(" + std::string(placement) + ") -> " + boolText(ready));
        return ready;
    }
    void show(std::string_view placement) override {
        m.record("Vistra.show(" + std::string(placement) + ")");
        play(placement, nullptr);
    }
    void show(std::string_view placement, const ShowOptions& options) override {
        m.record("Vistra.show(" + std::string(placement) + ", options)");
        play(placement, options.resultCallback);
    }

private:
    bool readyNow(std::string_view placement) const {
        if (!m_initialized || m.card) return false;
        const auto it = m_readyAt.find(placement);
        return m.frame >= (it == m_readyAt.end() ? m_firstReady : it->second);
    }
    void play(std::string_view placement, std::function<void(ShowResult)> result) {
        if (!readyNow(placement)) {
            if (result) m.nextFrame([result] { result(ShowResult::Failed); });
            return;
        }
        const auto outcome = static_cast<ShowResult>(m.config.vistraShowResult);
        m.openCard("Vistra video (" + std::string(placement) + ")", [result, outcome] {
            if (result) result(outcome);
        });
        m_readyAt[std::string(placement)] = m.dueAfter(m.config.vistraReadySeconds);
    }

    Impl& m;
    bool m_initialized = false;
    std::int64_t m_firstReady = 0;
    std::map<std::string, std::int64_t, std::less<>> m_readyAt;
};

/// Steps the networks with the world's frames.
class AdsHook final : public engine::FrameHook {
public:
    explicit AdsHook(std::weak_ptr<Impl*> token) : m_token(std::move(token)) {}
    void step() override {
        if (auto p = m_token.lock()) (*p)->step();
    }
    void forget(const engine::GameObject& o) override {
        if (auto p = m_token.lock()) (*p)->forget(o);
    }
    void sceneLoaded() override {
        if (auto p = m_token.lock()) (*p)->sceneLoaded();
    }

private:
    std::weak_ptr<Impl*> m_token;
};

}  // namespace

// --- LocalAdNetworks ------------------------------------------------------------------------

LocalAdNetworks::LocalAdNetworks(AdsConfig config, Mode mode)
    : m_config(std::move(config)), m(std::make_unique<Impl>(*this, m_config, mode)) {
    m->quorrel = std::make_unique<LocalQuorrel>(*m);
    m->nimbal = std::make_unique<LocalNimbal>(*m);
    m->vistra = std::make_unique<LocalVistra>(*m);
}

LocalAdNetworks::~LocalAdNetworks() = default;

QuorrelNetwork& LocalAdNetworks::quorrel() { return *m->quorrel; }
NimbalNetwork& LocalAdNetworks::nimbal() { return *m->nimbal; }
VistraNetwork& LocalAdNetworks::vistra() { return *m->vistra; }

void LocalAdNetworks::attach(engine::World& world) {
    m->world = &world;
    world.addHook(std::make_unique<AdsHook>(m->alive));
}

void LocalAdNetworks::step() { m->step(); }
const std::vector<std::string>& LocalAdNetworks::calls() const { return m->calls; }
void LocalAdNetworks::setCallObserver(std::function<void(const std::string&)> observer) {
    m->observer = std::move(observer);
}
void LocalAdNetworks::clearCalls() { m->calls.clear(); }
bool LocalAdNetworks::cardShowing() const { return m->card.has_value(); }
void LocalAdNetworks::closeCard() { m->closeCard(); }

}  // namespace services
