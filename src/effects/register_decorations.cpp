/*
 * Adds the decoration components to the registry and, for TouchFeedback, Celebration and HintHand,
 * ties field names to members so that their values can be given by name.
 */
#include "effects/celebration.h"
#include "effects/decorations.h"
#include "effects/feedback.h"
#include "effects/hint_hand.h"
#include "effects/register.h"
#include "platform/engine/registry.h"

namespace game {

void registerDecorationEffects(engine::ComponentRegistry& registry) {
    // These seven go in without a field list, so the registry gets no names for setting their
    // members; a value to be authored on one of them needs a field() call chained here.
    registry.add<ButtonEffect>();
    registry.add<Rotation>();
    registry.add<ScaleBtnEffect>();
    registry.add<PlayButtonTween>();
    registry.add<BlinkEffect>();
    registry.add<SlideEffect>();
    registry.add<TruckEyes>();
    // The string is the key and the member pointer its target. Renaming a member leaves the key as
    // it was, while changing a key cuts off data written with the old one.
    registry.add<TouchFeedback>()
        .field("pressSound", &TouchFeedback::pressSound)
        .field("boingSound", &TouchFeedback::boingSound)
        .field("honkSound", &TouchFeedback::honkSound)
        .field("bounce", &TouchFeedback::bounce)
        .field("honk", &TouchFeedback::honk);
    registry.add<Celebration>()
        .field("watch", &Celebration::watch)
        .field("angle", &Celebration::angle)
        .field("smile", &Celebration::smile)
        .field("honkSound", &Celebration::honkSound)
        .field("fanfareSound", &Celebration::fanfareSound)
        .field("confetti", &Celebration::confetti)
        .field("fanfareDelay", &Celebration::fanfareDelay);
    registry.add<HintHand>()
        .field("idleSeconds", &HintHand::idleSeconds)
        .field("sponge", &HintHand::sponge)
        .field("spots", &HintHand::spots)
        .field("tools", &HintHand::tools)
        .field("targets", &HintHand::targets)
        .field("arrow", &HintHand::arrow)
        .field("buttons", &HintHand::buttons);
}

}  // namespace game
