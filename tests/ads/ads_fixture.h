#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/exhibit_ads.h"
#include "platform/engine/log.h"
#include "platform/services/ad_local_networks.h"
#include "platform/services/services.h"

/// A fresh facade over the local networks, installed for one test; no world, so the test
/// steps the networks itself. Each network call is also written to the log as "CALL ..."
/// so tests can check the order of calls and log lines.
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
};
