/*
 * Tests CVehicleColourTable, which reads lines of a model followed by two to four colours and
 * appends each line's set to that model's list. Lines are read in 127-byte pieces. Comments and
 * empty lines are skipped, and any other line that does not parse is logged as a warning with its
 * line number.
 */
#include "Game/VehicleColours.h"

#include "Engine/Stream.h"
#include "TestSupport/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Tessel3D;
using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

void LoadText(CVehicleColourTable& table, const std::string& text)
{
    table.Load(MakeRef<CMemoryStream>(text.data(), text.size()).Get());
}

SVehicleColourSet Set(uint32_t c1, uint32_t c2, uint32_t c3 = 0, uint32_t c4 = 0)
{
    return {false, {c1, c2, c3, c4}};
}

} // namespace

TEST(VehicleColoursTest, EntriesAppendToTheirModelInFileOrder)
{
    CVehicleColourTable table;
    CLogCapture log;
    // Both LF and CRLF end a line, and neither empty lines nor "#" lines add anything.
    LoadText(table, "# Harrowgate 4x4\n"
                    "90 43 33\n"
                    "90 19 46\r\n"
                    "\n"
                    "\r\n"
                    "# Cruiser\n"
                    "446 1 31 1 0\n"
                    "102 24 72\n"
                    "103 256 -1 300 7 99\n"
                    "99999999999 5 6\n"
                    "104 4294967297 -4294967297\n");
    EXPECT_THAT(table.GetSets(90), ElementsAre(Set(43, 33), Set(19, 46)));
    EXPECT_THAT(table.GetSets(446), ElementsAre(Set(1, 31, 1, 0)));
    EXPECT_THAT(table.GetSets(102), ElementsAre(Set(24, 72)));
    // Colours keep their low byte; a sixth number is ignored.
    EXPECT_THAT(table.GetSets(103), ElementsAre(Set(0, 255, 44, 7)));
    // Numbers beyond 32 bits saturate.
    EXPECT_THAT(table.GetSets(INT32_MAX), ElementsAre(Set(5, 6)));
    // 4294967297 saturates to 0xFFFFFFFF and keeps 0xFF, while -4294967297 saturates downward and
    // keeps 0.
    EXPECT_THAT(table.GetSets(104), ElementsAre(Set(0xFF, 0)));
    EXPECT_THAT(table.GetSets(91), IsEmpty());
    EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST(VehicleColoursTest, BadLinesAreReportedWithTheirLineNumber)
{
    CVehicleColourTable table;
    CLogCapture log;
    LoadText(table, "# Larkmoor Saloon\n"
                    "91 15 6\n"
                    "102 24\n"
                    "\n"
                    "red car\n"
                    " \n"
                    "91 52 45");
    // A last line without a newline is still read. A line of one space is reported, while the
    // empty fourth line is not.
    EXPECT_THAT(table.GetSets(91), ElementsAre(Set(15, 6), Set(52, 45)));
    EXPECT_THAT(table.GetSets(102), IsEmpty());
    // "102 24" has only one colour and is refused, so an entry needs at least two colours.
    EXPECT_THAT(log.Lines(), ElementsAre("vehiclecolours.conf[3] - bad syntax '102 24'",
                                         "vehiclecolours.conf[5] - bad syntax 'red car'",
                                         "vehiclecolours.conf[6] - bad syntax ' '"));
    EXPECT_THAT(log.Levels(), ElementsAre(LOG_WARN, LOG_WARN, LOG_WARN));
}

TEST(VehicleColoursTest, LongLinesAreReadIn127BytePieces)
{
    // The first piece holds the entry; the rest of the line is a line of its own.
    std::string line = "92 1 2" + std::string(121, ' ') + "x";
    ASSERT_EQ(line.size(), 128u);
    CVehicleColourTable table;
    CLogCapture log;
    LoadText(table, line + "\n93 3 4\n");
    EXPECT_THAT(table.GetSets(92), ElementsAre(Set(1, 2)));
    EXPECT_THAT(table.GetSets(93), ElementsAre(Set(3, 4)));
    EXPECT_THAT(log.Lines(), ElementsAre("vehiclecolours.conf[2] - bad syntax 'x'"));
}

TEST(VehicleColoursTest, LoadingTwiceDoublesEveryList)
{
    CVehicleColourTable table;
    LoadText(table, "119 54 1\n119 14 1\n");
    LoadText(table, "119 54 1\n119 14 1\n");
    // Load appends without clearing, so a second load repeats each set after the first ones.
    EXPECT_THAT(table.GetSets(119), ElementsAre(Set(54, 1), Set(14, 1), Set(54, 1), Set(14, 1)));
}
