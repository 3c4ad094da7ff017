/*
 * Runs the frame clock that the local networks share, together with their tasks, the record of
 * calls and the one card that can be up. Each step advances the clock, runs the due tasks, then
 * looks at the card's timers and last at the banner, so a task's changes count in the same frame.
 * The views only draw; without them the card and clock work the same way.
 */
#include "platform/services/ad_local_state.h"

#include <utility>

#include "platform/engine/bounded.h"

namespace services {

std::string boolText(bool b) { return b ? "true" : "false"; }

void LocalAdNetworks::Impl::record(std::string call) {
    // The observer comes first because the string is moved into the list on the next line.
    if (observer) observer(call);
    engine::appendBounded(calls, std::move(call));
}

bool LocalAdNetworks::Impl::openCard(std::string label, std::function<void()> onClosed) {
    if (card) return false;
    card = Card{std::move(label), std::move(onClosed), frame};
    if (views) {
        std::weak_ptr<Impl*> token = alive;
        // The views get a weak token, so a close control pressed after the networks are gone does
        // nothing.
        views->openCard(card->label, [token] {
            if (auto p = token.lock()) (*p)->closeCard();
        });
    }
    return true;
}

void LocalAdNetworks::Impl::closeCard() {
    if (!card) return;
    // The card is moved out and cleared before any callback, so onClosed can open a new card and a
    // nested closeCard() returns at once.
    Card c = std::move(*card);
    card.reset();
    if (views) views->closeCard();
    if (c.onClosed) c.onClosed();
}

void LocalAdNetworks::Impl::step() {
    ++frame;
    // Tasks may add tasks; those wait for a later frame.
    std::vector<Task> due;
    // Due tasks are taken out before any runs, since a running task may append to this vector and
    // invalidate the iterators. They run in the order they were added, not by due frame.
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
        } else if (views && up >= engine::secondsToFrames(config.closeDelaySeconds)) {
            views->showCloseControl();
        }
    }
    updateBanner();
}

void LocalAdNetworks::Impl::updateBanner() {
    if (!world || !views) return;
    views->showBanner(bannerWanted && bannerLoadedAt && frame >= *bannerLoadedAt);
}

void LocalAdNetworks::Impl::sceneLoaded() {
    // The views adapt to the new scene first, as the banner is then shown in that scene's view.
    if (views) views->sceneLoaded();
    updateBanner();
}

}  // namespace services
