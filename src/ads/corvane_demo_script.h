#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/component.h"

namespace services {
class AdNetworks;
class NimbalRewardedVideo;
struct Reward;
}  // namespace services

namespace engine {
class ComponentRegistry;
}

namespace game {

/// Event data of the rewarded-video events that carry none.
struct AdEventArgs {};
/// Event data of a failed load.
struct AdFailedToLoadEventArgs {
    std::string Message;
};

/// Requests a Nimbal rewarded video when it starts and shows it on request, falling back
/// to the facade's Vistra rewarded video when none is loaded. Its event handlers only log.
class CorvaneDemoScript final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "CorvaneDemoScript";
    static const engine::MessageTable<CorvaneDemoScript> kMessages;
    /// Registers the type with its authored fields, beside its messages (kMessages).
    static void registerType(engine::ComponentRegistry& registry);

    std::string adUnitId;

    /// Takes the network's rewarded video, requests one and subscribes the handlers.
    ~CorvaneDemoScript() override;
    void Start() override;

    /// Shows the loaded Nimbal video, or asks the facade for a Vistra one and logs.
    void ShowRewardBasedVideo();

    void HandleRewardBasedVideoLoaded(const void* sender, const AdEventArgs& args);
    void HandleRewardBasedVideoFailedToLoad(const void* sender, const AdFailedToLoadEventArgs& args);
    void HandleRewardBasedVideoOpened(const void* sender, const AdEventArgs& args);
    void HandleRewardBasedVideoStarted(const void* sender, const AdEventArgs& args);
    void HandleRewardBasedVideoClosed(const void* sender, const AdEventArgs& args);
    void HandleRewardBasedVideoRewarded(const void* sender, const services::Reward& args);
    void HandleRewardBasedVideoLeftApplication(const void* sender, const AdEventArgs& args);

    std::string_view typeName() const override { return kTypeName; }
    const engine::MessageTableBase* messages() const override { return &kMessages; }

private:
    void RequestRewardBasedVideo();

    services::NimbalRewardedVideo* rewardBasedVideo = nullptr;
    // The network outlives this component and cannot be unsubscribed from: its handlers
    // hold this token and do nothing once the component is gone.
    services::AdNetworks* m_networks = nullptr;  ///< where `rewardBasedVideo` came from
    std::shared_ptr<CorvaneDemoScript*> m_alive = std::make_shared<CorvaneDemoScript*>(this);
};

}  // namespace game
