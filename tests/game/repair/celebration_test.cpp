// The end of the repair: the whole truck grins, honks, confetti falls and a fanfare plays,
// once, while the rating check runs as it does without the celebration.

#include <algorithm>
#include <climits>

#include "repair_fixture.h"

namespace {

int plays(HeadlessGame& g, const char* name) {
    if (auto* a = g.object(name).findComponent<engine::AudioSource>()) return a->plays();
    return g.object(name).component<engine::ParticleSystem>().plays();
}

/// The lowest sorting order of the renderers in `o` and below it.
int lowestOrder(const engine::GameObject& o) {
    int lowest = INT_MAX;
    if (const auto* r = o.findComponent<engine::Renderer>()) lowest = r->sortingOrder;
    for (std::size_t i = 0; i < o.childCount(); ++i) lowest = std::min(lowest, lowestOrder(o.child(i)));
    return lowest;
}

TEST_F(RepairTest, TheWholeTruckCelebratesOnceAndTheRatingCheckRunsAsBefore) {
    repairAll();
    g.tap("part17");
    g.stepSeconds(1);
    // One circle turned: the truck is not whole yet.
    EXPECT_FALSE(g.object("truckGrin").activeSelf());
    EXPECT_EQ(plays(g, "honkSound"), 0);

    g.tap("part26");
    g.stepSeconds(0.3);
    EXPECT_TRUE(g.object("truckGrin").activeSelf());
    EXPECT_EQ(plays(g, "honkSound"), 1);
    for (const char* c : {"confetti1", "confetti2", "confetti3", "confetti4"}) EXPECT_EQ(plays(g, c), 1) << c;
    EXPECT_EQ(plays(g, "fanfareSound"), 0);  // it follows the honk
    g.stepSeconds(0.5);
    EXPECT_EQ(plays(g, "fanfareSound"), 1);
    EXPECT_TRUE(g.object("RatingMenu").activeSelf());
    expectArrowAt(2.2f, -1.4f, "the arrow on the water tap");

    // Circle4 again: the check runs again, the party not.
    g.call("RatingMenu", "closeRateMenu");
    g.call("2nd_Scene", "Circle4");
    g.stepSeconds(1);
    EXPECT_TRUE(g.object("RatingMenu").activeSelf());
    EXPECT_EQ(plays(g, "honkSound"), 1);
    EXPECT_EQ(plays(g, "fanfareSound"), 1);
    EXPECT_TRUE(g.errors().empty());
}

// The confetti is still falling when the rating dialog opens: it falls behind the dialog, not
// over its question.
TEST_F(RepairTest, TheConfettiFallsBehindTheRatingDialog) {
    const int dialog = lowestOrder(g.object("RatingMenu"));
    ASSERT_LT(dialog, INT_MAX);
    for (const char* c : {"confetti1", "confetti2", "confetti3", "confetti4"})
        EXPECT_LT(g.object(c).component<engine::ParticleSystem>().sortingOrder, dialog) << c;
}

}  // namespace
