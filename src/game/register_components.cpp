#include "game/register_components.h"

#include "ads/register.h"
#include "effects/register.h"
#include "interaction/register.h"
#include "platform/engine/registry.h"
#include "platform/toolkit/toolkit.h"
#include "state/register.h"

namespace game {

void registerComponents(engine::ComponentRegistry& registry) {
    engine::registerEngineComponents(registry);
    toolkit::registerToolkitComponents(registry);
    registerInteractionComponents(registry);
    registerCleaningComponents(registry);
    registerRepairComponents(registry);
    registerMenuComponents(registry);
    registerArrowEffects(registry);
    registerDecorationEffects(registry);
    registerStateComponents(registry);
    registerAdsComponents(registry);
}

}  // namespace game
