/*
 * Exercises the flow that decides which release notes to show after launch. WhatsNewTracker keeps
 * the last seen version in a DefaultsStore, and rememberIfFresh seeds it on a first launch.
 * hasUpdate only asks, while takeUpdate returns released entries newer than the stored version up
 * to the running one, newest first, and then stores the running version. The fixture changelog
 * holds an Unreleased block and four releases; the last test covers the heading, localized strings
 * and %@ formatting.
 */
#include "core/changelog/WhatsNew.h"

#include "core/common/DefaultsStore.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Versions = std::vector<std::string>;

// Maps releases to their versions for comparison. An entry without a version shows as "~", so a
// leaked Unreleased block would be visible in the expected lists.
Versions versions(const std::vector<Changelog::Release>& releases)
{
    Versions out;
    for (const auto& r : releases)
        out.push_back(r.version.value_or("~"));
    return out;
}

class WhatsNewRules : public ::testing::Test {
protected:
    DefaultsStore defaults;
    WhatsNewTracker tracker{defaults, std::string(WhatsNewTracker::applicationKey)};
    const std::optional<Changelog> changelog
        = Changelog::parse("## Unreleased\n- u\n## 1.4\n- a\n## 1.3.1\n- b\n## 1.3\n- c\n## 1.2\n- d", false);
};

TEST_F(WhatsNewRules, FirstLaunchStoresTheCurrentVersionAndShowsNothing)
{
    EXPECT_FALSE(tracker.lastSeenVersion());
    WhatsNew::rememberIfFresh(tracker, "1.4");
    EXPECT_EQ(defaults.string("tarvikkit.whatsNew.lastSeenVersion"), "1.4");
    EXPECT_FALSE(WhatsNew::hasUpdate(changelog, tracker, "1.4"));
    EXPECT_EQ(versions(WhatsNew::takeUpdate(changelog, tracker, "1.4")), Versions{});
    EXPECT_EQ(tracker.lastSeenVersion(), "1.4");
}

TEST_F(WhatsNewRules, RememberIfFreshKeepsAStoredVersion)
{
    tracker.markSeen("1.2");
    WhatsNew::rememberIfFresh(tracker, "1.4");
    EXPECT_EQ(tracker.lastSeenVersion(), "1.2");
}

TEST_F(WhatsNewRules, UpdateShowsEveryUnseenReleaseNewestFirst)
{
    tracker.markSeen("1.2");
    EXPECT_TRUE(WhatsNew::hasUpdate(changelog, tracker, "1.4"));
    EXPECT_EQ(tracker.lastSeenVersion(), "1.2") << "asking stores nothing";
    // Seen 1.2, running 1.4: 1.2 itself is excluded as already seen, and the Unreleased block
    // never appears.
    EXPECT_EQ(versions(WhatsNew::takeUpdate(changelog, tracker, "1.4")), (Versions{"1.4", "1.3.1", "1.3"}));
    EXPECT_EQ(tracker.lastSeenVersion(), "1.4");
    EXPECT_EQ(versions(WhatsNew::takeUpdate(changelog, tracker, "1.4")), Versions{}) << "shown once";
}

TEST_F(WhatsNewRules, RunningVersionNewerThanTheChangelog)
{
    tracker.markSeen("1.3");
    // Seen 1.3, running 1.5: only the releases above 1.3 are listed, 1.4 and 1.3.1, although the
    // changelog stops below the running version.
    EXPECT_EQ(versions(WhatsNew::takeUpdate(changelog, tracker, "1.5")), (Versions{"1.4", "1.3.1"}));
    EXPECT_EQ(tracker.lastSeenVersion(), "1.5");
}

TEST_F(WhatsNewRules, DowngradeShowsNothingAndStoresTheOlderVersion)
{
    tracker.markSeen("1.4");
    // Nothing is newer than 1.2, yet the stored value still moves down to the running version.
    EXPECT_EQ(versions(WhatsNew::takeUpdate(changelog, tracker, "1.2")), Versions{});
    EXPECT_EQ(tracker.lastSeenVersion(), "1.2");
}

TEST_F(WhatsNewRules, NoChangelogStoresTheCurrentVersion)
{
    tracker.markSeen("1.2");
    EXPECT_FALSE(WhatsNew::hasUpdate(std::nullopt, tracker, "1.4"));
    EXPECT_EQ(versions(WhatsNew::takeUpdate(std::nullopt, tracker, "1.4")), Versions{});
    EXPECT_EQ(tracker.lastSeenVersion(), "1.4");
}

TEST_F(WhatsNewRules, NothingStoredShowsNothingButStores)
{
    EXPECT_EQ(versions(tracker.pending(*changelog, "1.4")), Versions{});
    EXPECT_EQ(versions(WhatsNew::takeUpdate(changelog, tracker, "1.4")), Versions{});
    EXPECT_EQ(tracker.lastSeenVersion(), "1.4");
}

TEST_F(WhatsNewRules, AStoredValueOfAnotherTypeCountsAsNothing)
{
    defaults.set(WhatsNewTracker::applicationKey, 12);
    EXPECT_FALSE(tracker.lastSeenVersion());
    WhatsNew::rememberIfFresh(tracker, "1.4");
    EXPECT_EQ(tracker.lastSeenVersion(), "1.4");
}

TEST_F(WhatsNewRules, MissingOrNonStringVersionCountsAsZero)
{
    for (const auto& info : {nlohmann::json::object(), nlohmann::json{{"CFBundleShortVersionString", 1.4}},
             nlohmann::json{{"CFBundleShortVersionString", nullptr}}, nlohmann::json::array()}) {
        EXPECT_EQ(WhatsNew::currentVersion(info), "0") << info.dump();
    }
    EXPECT_EQ(WhatsNew::currentVersion({{"CFBundleShortVersionString", "1.4.2"}}), "1.4.2");

    // currentVersion falls back to "0" unless the key holds a string. Below, the stored "" and the
    // running "0" then compare equal, so nothing is pending.
    tracker.markSeen("0");
    EXPECT_EQ(versions(WhatsNew::takeUpdate(changelog, tracker, "0")), Versions{});
    tracker.markSeen("");
    EXPECT_EQ(versions(WhatsNew::takeUpdate(changelog, tracker, "0")), Versions{}) << "\"\" equals 0";
}

TEST_F(WhatsNewRules, HistoryListsReleasedVersions)
{
    EXPECT_EQ(versions(WhatsNew::history(changelog)), (Versions{"1.4", "1.3.1", "1.3", "1.2"}));
    EXPECT_EQ(versions(WhatsNew::history(std::nullopt)), Versions{});
    EXPECT_EQ(versions(WhatsNew::history(Changelog::parse("## Unreleased\n- u", false))), Versions{});
}

TEST(WhatsNewTexts, HeadingAndStrings)
{
    EXPECT_EQ(WhatsNew::heading(WhatsNew::localized("What's New"), "Orvane"), "Что нового в Orvane");
    EXPECT_EQ(WhatsNew::heading("История изменений", ""), "История изменений");
    EXPECT_EQ(WhatsNew::applicationName({{"CFBundleName", "Orvane"}}), "Orvane");
    EXPECT_EQ(WhatsNew::applicationName({{"CFBundleName", false}}), "");

    for (const char* key :
        {"What's New…", "What's New", "Change History", "%@ in %@", "Nothing here yet.", "Version %@", "Got It"})
        EXPECT_NE(WhatsNew::localized(key), key) << key;
    EXPECT_EQ(WhatsNew::localized("No such key"), "No such key");

    // format fills each %@ from the arguments in order, and an exhausted list gives empty text.
    // Inserted arguments are not scanned again, and a lone % stays as it is.
    EXPECT_EQ(WhatsNew::format("Версия %@", {"1.2"}), "Версия 1.2");
    EXPECT_EQ(WhatsNew::format("%@%@ and %@", {"a", "b"}), "ab and ");
    EXPECT_EQ(WhatsNew::format("%@", {"%@"}), "%@") << "arguments are not expanded again";
    EXPECT_EQ(WhatsNew::format("100%", {}), "100%");
}

} // namespace
} // namespace orvane
