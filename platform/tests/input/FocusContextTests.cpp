/*
 * Checks how FocusReader builds FocusContext snapshots from a fake desktop: which fields a full
 * and a light capture fill, how roles decide text input and password fields, where the caret box
 * lies, how a page address is found by climbing parents, and how two snapshots compare as drift.
 * It also checks how AppIDs maps Linux application ids onto stored ids. The default override and
 * rule tables are checked against that mapping, along with the text role sets and the
 * missing-permission text. The FakeDesktop base supplies the application, its focused field, the
 * accessibility fake and the reader the tests share.
 */
#include "platform/input/FocusContext.h"

#include <gtest/gtest.h>

#include "InputFixture.h"
#include "core/settings/AppInsertionOverride.h"
#include "core/settings/AppRule.h"
#include "platform/input/AppIDs.h"
#include "platform/input/MissingPermissions.h"
#include "platform/input/TextRoles.h"

namespace orvane {
namespace {

using Drift = FocusContext::Drift;

// The body is empty because FakeDesktop provides apps, app, field, accessibility, reader and
// capture().
class FocusContextTest : public ::testing::Test, public testing::FakeDesktop { };

TEST_F(FocusContextTest, NoFrontmostApplicationGivesAnEmptySnapshotThatNeverDrifts)
{
    // With no frontmost application the capture equals a default-constructed snapshot.
    apps.app.reset();
    const FocusContext empty = capture();
    EXPECT_EQ(empty, FocusContext{});
    apps.app = ActiveApplication{42, "org.example.Editor", "Editor", "Editor"};
    // Drift measured from the empty snapshot stays nullopt even after an application appears.
    EXPECT_EQ(empty.drift(capture()), std::nullopt);
}

TEST_F(FocusContextTest, WithoutAccessibilityOnlyTheApplicationIsKnown)
{
    // Without accessibility trust the application's pid, id and name are still read, but no
    // elements or role-based flags.
    accessibility.trusted = false;
    const FocusContext ctx = capture();
    EXPECT_EQ(ctx.pid, 42);
    EXPECT_EQ(ctx.bundleID, "org.example.Editor");
    EXPECT_EQ(ctx.appName, "Editor");
    EXPECT_FALSE(ctx.appElement);
    EXPECT_FALSE(ctx.focusedElement);
    EXPECT_FALSE(ctx.isTextInput);
    EXPECT_FALSE(ctx.isSecureField);
}

// While our grab holds the keyboard the application shows no focused
// element: the one found before stands in, and only then.
TEST_F(FocusContextTest, DuringOurKeyGrabTheElementFocusedBeforeStandsIn)
{
    // The hold fake tells the reader whether the grab is down; the first capture, made while a
    // focus exists, records field as the focus last seen.
    testing::FakeKeyboardHold hold;
    reader.setKeyboardHold(&hold);
    EXPECT_EQ(capture().focusedElement, field) << "a focus found is noted";
    field->rect = ScreenRect{100, 200, 300, 30};
    app->focus = nullptr;

    struct Case {
        const char* name;
        bool held;
        bool expectField;
    };
    // When held, field stands in and keeps its text-input flag and its rect; when free, nothing
    // stands in, so there is no element, no text input and no rect.
    for (const Case c : {Case{"held", true, true}, Case{"free", false, false}}) {
        SCOPED_TRACE(c.name);
        hold.down = c.held;
        const FocusContext ctx = capture();
        EXPECT_EQ(ctx.focusedElement == field, c.expectField);
        EXPECT_EQ(ctx.isTextInput, c.expectField);
        EXPECT_EQ(ctx.elementRect.has_value(), c.expectField) << "the pill is placed by the field";
    }
    // Detaches the hold fake before it goes out of scope.
    reader.setKeyboardHold(nullptr);
}

TEST_F(FocusContextTest, RolesDecideTextInputAndPasswordFields)
{
    struct Case {
        std::optional<std::string> role;
        std::optional<bool> editable;
        bool editsText;
        bool textInput;
        bool secure;
    };
    // Field and input roles count as text input, and password text is also secure; a generic panel
    // counts only when editable is true or, with editable unknown, when it edits text; a button or
    // an empty role never counts.
    const Case cases[] = {
        {"text", false, false, true, false},
        {"password text", false, false, true, true},
        {"document web", false, false, true, false},
        {"terminal", false, false, true, false},
        {"panel", true, false, true, false},
        {"panel", std::nullopt, true, true, false},
        {"push button", false, false, false, false},
        {"", std::nullopt, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role.value_or("none"));
        field->roleName = c.role;
        field->editable = c.editable;
        field->editsText = c.editsText;
        // The light capture is used here, which is enough for the role checks.
        const FocusContext ctx = reader.capture(true, false);
        EXPECT_EQ(ctx.isTextInput, c.textInput);
        EXPECT_EQ(ctx.isSecureField, c.secure);
        EXPECT_EQ(ctx.role, c.role == "" ? std::nullopt : c.role) << "an empty role is no role";
    }
}

TEST_F(FocusContextTest, LightCaptureSkipsAddressCaretAndFrame)
{
    // The browser's Linux id; the full capture reports it under its stored id.
    apps.app->appID = "google-chrome";
    field->rect = ScreenRect{10, 20, 300, 30};
    // Each character box is 8 px wide and starts at x = 100 + 8 × start, so a caret rect can be
    // derived.
    field->boundsOf = [](TextSpan s) { return ScreenRect{100.0 + s.start * 8, 25, 8, 16}; };
    auto page = FakeElement::make();
    page->roleName = "document web";
    page->url = "https://mail.google.com/mail/u/0/";
    // The field sits inside a web document that carries the page address.
    field->parentElement = page;

    const FocusContext full = capture();
    EXPECT_EQ(full.bundleID, "com.google.Chrome");
    EXPECT_EQ(full.browserURL, "https://mail.google.com/mail/u/0/");
    EXPECT_EQ(full.elementRect, (ScreenRect{10, 20, 300, 30}));
    EXPECT_TRUE(full.caretRect.has_value());

    // The light capture leaves the address, caret and frame unset.
    const FocusContext light = reader.capture(true, false);
    EXPECT_EQ(light.browserURL, std::nullopt);
    EXPECT_EQ(light.caretRect, std::nullopt);
    EXPECT_EQ(light.elementRect, std::nullopt);
}

TEST_F(FocusContextTest, WakeAsksChromiumForMoreOnlyWhenTheSettingIsOn)
{
    apps.app->appID = "brave-browser";
    capture();
    reader.useEnhancedChromiumAccessibility = false;
    capture();
    reader.capture(true, false);
    apps.app->appID = "org.example.Editor";
    reader.useEnhancedChromiumAccessibility = true;
    capture();
    // Four captures give three wakes: the browser with the setting on asks for more (true), with
    // it off does not (false), the light capture records no wake, and a non-browser asks for
    // nothing even with the setting on.
    EXPECT_EQ(accessibility.wakes, (std::vector<std::pair<std::int32_t, bool>>{{42, true}, {42, false}, {42, false}}));
}

TEST_F(FocusContextTest, CaretLiesAtTheCharacterEdges)
{
    // Seven characters of 8 px from x = 100; the toolkit's own caret box is 0×0.
    auto charBox = [](TextSpan s) -> std::optional<ScreenRect> {
        // A zero-length query gives a 0×0 box, so the reader has to fall back on the character
        // boxes.
        if (s.length == 0)
            return ScreenRect{0, 0, 0, 0};
        if (s.start >= 7)
            return std::nullopt;
        return ScreenRect{100.0 + s.start * 8, 25, 8, 16};
    };
    field->boundsOf = charBox;
    // The default selection sits after seven characters; the last box starts at 100 + 6 × 8 = 148
    // and is 8 wide, so the caret is a 1 px rect at 156.
    EXPECT_EQ(FocusReader::caret(*field), (ScreenRect{156, 25, 1, 16})) << "end of text: right edge of the last one";
    field->selectionSpan = TextSpan{0, 0};
    EXPECT_EQ(FocusReader::caret(*field), (ScreenRect{100, 25, 1, 16})) << "start: left edge of the first one";
    field->selectionSpan = TextSpan{2, 3};
    // Start 2 gives x = 100 + 2 × 8 = 116, and the box keeps the character width of 8.
    EXPECT_EQ(FocusReader::caret(*field), (ScreenRect{116, 25, 8, 16})) << "a selection gives its own box";
    field->selectionSpan = TextSpan{0, 0};
    field->boundsOf = [](TextSpan) { return std::nullopt; };
    EXPECT_EQ(FocusReader::caret(*field), std::nullopt) << "an empty field without boxes has no caret";
    field->selectionSpan.reset();
    EXPECT_EQ(FocusReader::caret(*field), std::nullopt);
}

TEST_F(FocusContextTest, PageAddressFromTheNearestWebDocument)
{
    // Builds a bottom element with `levels` parents above it; only the topmost is a web document
    // with an address.
    auto chain = [](int levels) {
        auto bottom = FakeElement::make();
        auto at = bottom;
        for (int i = 0; i < levels; ++i) {
            at->parentElement = FakeElement::make();
            at = at->parentElement;
        }
        at->roleName = "document web";
        at->url = "https://web.telegram.org/k/";
        return bottom;
    };
    EXPECT_EQ(FocusReader::findURL(chain(0)), "https://web.telegram.org/k/");
    // 39 parents make 40 elements, and the last one is still examined.
    EXPECT_EQ(FocusReader::findURL(chain(39)), "https://web.telegram.org/k/");
    EXPECT_EQ(FocusReader::findURL(chain(40)), std::nullopt) << "at most 40 elements are examined";

    auto inner = FakeElement::make();
    inner->roleName = "document web"; // a frame without an address: the climb goes on
    inner->parentElement = chain(0);
    EXPECT_EQ(FocusReader::findURL(inner), "https://web.telegram.org/k/");
    inner->url = "not an address";
    EXPECT_EQ(FocusReader::findURL(inner), std::nullopt) << "an address that does not parse stops the climb";
}

TEST_F(FocusContextTest, DriftBetweenSnapshots)
{
    // The starting snapshot has the field focused; a capture with nothing changed shows no drift.
    const FocusContext start = reader.capture(false, true);
    EXPECT_EQ(start.drift(reader.capture(true, false)), std::nullopt);

    auto button = FakeElement::make();
    button->roleName = "push button";
    app->focus = button;
    EXPECT_EQ(start.drift(reader.capture(true, false)), Drift::leftTextField);

    app->window = FakeElement::make();
    // A new window outranks the focused button, so the result is windowChanged and not
    // leftTextField.
    EXPECT_EQ(start.drift(reader.capture(true, false)), Drift::windowChanged);

    apps.app->pid = 7;
    // A different pid, or no application at all, counts as appChanged.
    EXPECT_EQ(start.drift(reader.capture(true, false)), Drift::appChanged);
    apps.app.reset();
    EXPECT_EQ(start.drift(reader.capture(true, false)), Drift::appChanged);
}

TEST(AppIDs, LinuxIdsMapOntoTheStoredOnes)
{
    // storedID maps known Linux ids, keeps an unknown non-empty id unchanged, and falls back to
    // the second field when the first is empty; with both empty there is no id.
    EXPECT_EQ(AppIDs::storedID({1, "org.gnome.Terminal", "gnome-terminal-server", "Terminal"}), "com.apple.Terminal");
    EXPECT_EQ(AppIDs::storedID({1, "", "TelegramDesktop", "Telegram"}), "com.tdesktop.Telegram");
    EXPECT_EQ(AppIDs::storedID({1, "org.example.Unknown", "unknown", "x"}), "org.example.Unknown");
    EXPECT_EQ(AppIDs::storedID({1, "", "Unknown", "x"}), "Unknown");
    EXPECT_EQ(AppIDs::storedID({1, "", "", "x"}), std::nullopt);
    // Of the two stored ids checked, only the terminal one pastes with Shift.
    EXPECT_TRUE(AppIDs::pastesWithShift("com.apple.Terminal"));
    EXPECT_FALSE(AppIDs::pastesWithShift("com.google.Chrome"));
}

// Every default row names, by its stored id, applications a Linux desktop
// reports, and its name says which: no row for a program of another system.
TEST(AppIDs, EveryDefaultRowCoversLinuxApplications)
{
    struct Row {
        std::string storedID;
        std::string name;
        std::vector<std::string> someLinuxIDs; // each maps onto the stored id
    };
    const Row overrides[] = {
        {"com.apple.Terminal", "Терминалы", {"org.gnome.Terminal", "org.kde.konsole", "xterm", "kitty"}},
        {"com.apple.ScreenSharing", "GNOME Connections, Vinagre", {"org.gnome.Connections", "vinagre"}},
        {"tv.parsec.www", "Parsec", {"parsecd"}},
        {"com.microsoft.rdc.macos", "Remmina", {"org.remmina.Remmina", "remmina"}},
    };
    const Row rules[] = {
        {"com.tdesktop.Telegram", "Telegram Desktop", {"org.telegram.desktop", "TelegramDesktop"}},
        {"net.whatsapp.WhatsApp", "WhatsApp", {"whatsapp"}},
        {"com.tinyspeck.slackmacgap", "Slack", {"com.slack.Slack", "slack"}},
        {"com.apple.mail", "Почта (Thunderbird, Evolution)", {"org.mozilla.Thunderbird", "org.gnome.Evolution"}},
        {"com.microsoft.VSCode", "VS Code", {"code", "com.visualstudio.code"}},
        {"com.todesktop.230313mzl4w4u92", "Cursor", {"cursor"}},
        {"com.apple.Terminal", "Терминалы", {"org.gnome.Console", "org.kde.konsole"}},
    };
    // Tables are compared by position, so their order must match the defaults as well as their
    // sizes.
    const auto& defaultOverrides = AppInsertionOverride::defaults();
    ASSERT_EQ(defaultOverrides.size(), std::size(overrides));
    for (std::size_t i = 0; i < std::size(overrides); ++i) {
        EXPECT_EQ(defaultOverrides[i].bundleID, overrides[i].storedID);
        EXPECT_EQ(defaultOverrides[i].appName, overrides[i].name) << overrides[i].storedID;
        for (const std::string& linuxID : overrides[i].someLinuxIDs)
            EXPECT_EQ(AppIDs::mapped(linuxID), overrides[i].storedID) << linuxID;
    }
    std::vector<const AppRule*> appRules;
    // A rule without a stored app id must be a site rule with a URL host; only app rules are
    // compared with the table.
    for (const AppRule& rule : AppRule::defaults())
        if (rule.bundleID)
            appRules.push_back(&rule);
        else
            EXPECT_TRUE(rule.urlHost) << rule.displayName << " is a site rule";
    ASSERT_EQ(appRules.size(), std::size(rules));
    for (std::size_t i = 0; i < std::size(rules); ++i) {
        EXPECT_EQ(appRules[i]->bundleID, rules[i].storedID);
        EXPECT_EQ(appRules[i]->displayName, rules[i].name) << rules[i].storedID;
        for (const std::string& linuxID : rules[i].someLinuxIDs)
            EXPECT_EQ(AppIDs::mapped(linuxID), rules[i].storedID) << linuxID;
        // Shown as one of the Linux ids it stands for.
        EXPECT_EQ(AppIDs::mapped(AppIDs::shownID(rules[i].storedID)), rules[i].storedID);
    }
    EXPECT_EQ(AppIDs::shownID("com.apple.mail"), "thunderbird");
    EXPECT_EQ(AppIDs::shownID("org.example.App"), "org.example.App") << "an id outside the table is its own";
}

TEST(TextRolesAndPermissions, Sets)
{
    EXPECT_TRUE(TextRoles::fields().contains("password text"));
    EXPECT_FALSE(TextRoles::fields().contains("document web"));
    EXPECT_TRUE(TextRoles::input().contains("document web"));
    // The expected texts show that the first argument is microphone access and the second is
    // accessibility access; missing items are listed microphone first.
    EXPECT_EQ(missingPermissionsDescription(true, true), std::nullopt);
    EXPECT_EQ(missingPermissionsDescription(true, false), "Нет доступа: Универсальный доступ");
    EXPECT_EQ(missingPermissionsDescription(false, true), "Нет доступа: микрофон");
    EXPECT_EQ(missingPermissionsDescription(false, false), "Нет доступа: микрофон, Универсальный доступ");
}

} // namespace
} // namespace orvane
