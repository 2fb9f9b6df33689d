/*
 * Contrasts the two name-value tables. CConfigVariables finds names without case, and a later Set
 * replaces the value and read-only flag in place while the first spelling stays. CRules matches
 * names exactly, so "Map" and "map" are separate entries, and a repeated name replaces its value
 * at its original position.
 */
#include "Config/ConfigVariables.h"
#include "Config/Rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::FieldsAre;
using testing::Pair;

TEST(ConfigVariablesTest, NamesMatchWithoutCaseAndSettingReplacesInPlace)
{
    CConfigVariables cvars;
    cvars.Set("Trainers", "1", true);
    cvars.Set("weather", "sun", false);
    cvars.Set("TRAINERS", "0", false);
    EXPECT_THAT(std::vector<SConfigVariable>(cvars.begin(), cvars.end()),
                ElementsAre(FieldsAre("Trainers", "0", false), FieldsAre("weather", "sun", false)));
    ASSERT_TRUE(cvars.Find("trainers"));
    EXPECT_EQ(cvars.Find("trainers")->m_Value, "0");
    EXPECT_FALSE(cvars.Find("trainer"));
}

TEST(RulesTest, NamesAreCaseSensitiveAndReplaceTheFirstMatch)
{
    CRules rules;
    rules.Set("Version", "1.7.3");
    rules.Set("Map", "a");
    rules.Set("map", "b");
    rules.Set("Map", "c");
    EXPECT_THAT(std::vector<CRules::Rule>(rules.begin(), rules.end()),
                ElementsAre(Pair("Version", "1.7.3"), Pair("Map", "c"), Pair("map", "b")));
    ASSERT_TRUE(rules.Get("map"));
    EXPECT_EQ(*rules.Get("map"), "b");
    EXPECT_FALSE(rules.Get("MAP"));
}
