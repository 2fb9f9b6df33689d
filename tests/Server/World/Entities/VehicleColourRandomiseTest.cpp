// Vehicles pick their colours at random from the game's table for their model.

#include "EntityTestWorld.h"

#include "Multiplayer/Transport/MessageIds.h"
#include "TestSupport/LogCapture.h"

#include <gmock/gmock.h>

using namespace Tessel3D;
using testing::AnyOf;
using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

// Replaces the world's colour table with the given text, read through an in-memory stream. The
// expectations below show the format: each line gives a model id, then one colour set's indices,
// and repeated ids add more sets (two "90" lines give model 90 two sets).
void LoadColours(CEntityTestWorld& world, const std::string& text)
{
    world.m_Game.m_VehicleColours.Load(MakeRef<CMemoryStream>(text.data(), text.size()).Get());
}

// Builds the colours a vehicle in index mode should report: m_bRGB false, the four indices with
// unset ones zero, and the last member defaulted.
SVehicleColours Indices(uint8_t c1, uint8_t c2, uint8_t c3 = 0, uint8_t c4 = 0)
{
    return {false, {c1, c2, c3, c4}, {}};
}

} // namespace

TEST(VehicleColourRandomiseTest, ANewModelTakesOneOfItsColourSets)
{
    CEntityTestWorld world;
    LoadColours(world, "90 43 33\n90 19 46\n446 1 31 1 0\n");
    auto pVehicle = world.Create<CServerVehicle>(ELEMENT_VEHICLE);
    CLogCapture log;
    // Each SetModel draws again, so twenty draws test that every random pick is one of model 90's
    // two sets and never a mix of them.
    for (int draw = 0; draw < 20; ++draw)
    {
        pVehicle->SetModel(90);
        EXPECT_THAT(pVehicle->GetColours(), AnyOf(Indices(43, 33), Indices(19, 46)));
    }
    // A set switches the vehicle out of RGB mode.
    pVehicle->SetRGBColours({1, 2, 3, 4});
    // Model 446 has a single set, so its pick is certain, and the checks show that picking it
    // replaced the RGB colours set just before.
    pVehicle->SetModel(446);
    EXPECT_EQ(pVehicle->GetColours().m_bRGB, false);
    EXPECT_EQ(pVehicle->GetColours().m_Indices, (std::array<uint8_t, 4>{1, 31, 1, 0}));
    EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST(VehicleColourRandomiseTest, AModelWithoutColoursKeepsItsColoursWithAWarning)
{
    CEntityTestWorld world;
    LoadColours(world, "90 43 33\n");
    auto pVehicle = world.Create<CServerVehicle>(ELEMENT_VEHICLE);
    pVehicle->SetColourIndices({5, 6, 7, 8});
    CLogCapture log;
    // Model 91 has no line in the table, so the indices set above stay and exactly one warning
    // names the model.
    pVehicle->SetModel(91);
    EXPECT_EQ(pVehicle->GetColours(), Indices(5, 6, 7, 8));
    EXPECT_THAT(log.Lines(), ElementsAre("Cannot randomise car colour 91!"));
    EXPECT_THAT(log.Levels(), ElementsAre(LOG_WARN));
}

TEST(VehicleColourRandomiseTest, EveryVehicleOfTheFourthGameWarns)
{
    // The fourth game's table holds only its comment line.
    CEntityTestWorld world(5);
    // A table holding only a comment line gives no sets, so each created vehicle warns once, in
    // creation order.
    LoadColours(world, "# No default colours\n");
    CLogCapture log;
    for (int32_t model : {4, 90, 446})
        world.Create<CServerVehicle>(ELEMENT_VEHICLE)->SetModel(model);
    EXPECT_THAT(log.Lines(), ElementsAre("Cannot randomise car colour 4!", "Cannot randomise car colour 90!",
                                         "Cannot randomise car colour 446!"));
}
