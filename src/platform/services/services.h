#pragma once

namespace services {

class KeyValueStore;
class LinkOpener;
class Analytics;
class AdNetworks;
struct GameConfig;

/// The platform services the game code calls, chosen once by the app (or a test) at start.
/// Game code reaches them through `current()`; none of them is owned here.
struct Services {
    KeyValueStore* prefs = nullptr;
    LinkOpener* links = nullptr;
    Analytics* analytics = nullptr;
    AdNetworks* ads = nullptr;
    const GameConfig* config = nullptr;
};

/// The services in use; every pointer is set by the app before the first scene loads.
Services& current();

}  // namespace services
