#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/advertisement_script.h"
#include "ads/exhibit_ads.h"
#include "platform/engine/assets.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "platform/services/ad_local_networks.h"
#include "platform/services/services.h"

/// A fresh facade over the local networks, installed for one test. The components under test
/// sit on objects of a world of their own, which starts them as a scene does; the networks are
/// not attached to it, so the test steps them itself. Each network call is also written to the
/// log as "CALL ..." so tests can check the order of calls and log lines.
class AdsTest : public ::testing::Test {
protected:
    void install(services::AdsConfig config = {}) {
        m_networks =
            std::make_unique<services::LocalAdNetworks>(std::move(config), services::LocalAdNetworks::Mode::Headless);
        m_networks->setCallObserver([](const std::string& c) { engine::log::info("CALL " + c); });
        services::current().ads = m_networks.get();
    }
    void SetUp() override {
        m_saved = services::current();
        game::ExhibitAds::resetForTests();
        engine::Log::instance().clear();
        engine::Log::instance().setEcho(false);
        install();
    }
    void TearDown() override {
        game::ExhibitAds::resetForTests();
        services::current() = m_saved;
        engine::Log::instance().setEcho(true);
    }

    services::LocalAdNetworks& networks() { return *m_networks; }
    /// A new object of the world carrying a T, which Start()s in the next `frame()`.
    template <class T>
    T& add(std::string object) {
        return m_world.createObject(std::move(object)).addComponent<T>();
    }
    /// One frame of the world: components added since start, objects destroyed go.
    void frame() { m_world.step(); }
    /// A scene's advertisement object with these identifiers, started.
    void startAdvertisementScript(const std::string& banner, const std::string& interstitial) {
        auto& s = add<game::AdvertisementScript>("ads");
        s.NimbalBannerID = banner;
        s.NimbalInterstitialID = interstitial;
        frame();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) m_networks->step();
    }
    /// The log since the test began, as "level text" lines.
    static std::vector<std::string> log() {
        std::vector<std::string> out;
        for (const auto& e : engine::Log::instance().entries())
            out.push_back(std::string(engine::levelName(e.level)) + " " + e.text);
        return out;
    }
    /// The log without the call echoes.
    static std::vector<std::string> gameLog() {
        std::vector<std::string> out;
        for (const auto& l : log())
            if (l.rfind("info CALL ", 0) != 0) out.push_back(l);
        return out;
    }
    void clear() {
        engine::Log::instance().clear();
        m_networks->clearCalls();
    }

private:
    services::Services m_saved;
    std::unique_ptr<services::LocalAdNetworks> m_networks;
    engine::DirectoryAssets m_assets{TT_SOURCE_DIR "/assets"};
    engine::World m_world{m_assets};
};
