// The dictionary page of the running application, used as a user does: the
// page opened from the tray menu, a word and its replacement typed into the
// new-entry row and added, then a dictation whose transcript holds the word
// arrives in the target with the replacement.

#include <gtest/gtest.h>

#include "platform/tests/audio/ChildProcess.h"
#include "tests/e2e/AccessibleTree.h"
#include "tests/e2e/AccessibleUI.h"
#include "tests/e2e/DictationFixture.h"
#include "tests/e2e/TrayMenu.h"

namespace orvane::e2e {
namespace {

class DictionaryPageTest : public DictationFixture {
protected:
    // Types into the field as a user does: the field focused as a screen
    // reader focuses it, the keys typed through XTest once it has the focus
    // (each character on a key of its own, as a Russian layout has it), then
    // the field read back until it holds the whole text, so that no later key
    // (Return) overtakes a letter still on its way.
    void typeInto(const std::string& name, const std::string& text)
    {
        const auto field = AccessibleUI::waitFor(app->pid(), name, "text", 60);
        ASSERT_TRUE(field) << "no field \"" << name << "\" on the page";
        ASSERT_TRUE(test::waitUntil(60, [&] { return field->isFocused() || (field->focus() && field->isFocused()); }))
            << "the field \"" << name << "\" did not take the focus";
        desktop().type(text);
        ASSERT_TRUE(test::waitUntil(60, [&] { return field->text() == text; }))
            << "the field \"" << name << "\" holds \"" << field->text() << "\" instead of \"" << text << "\"";
    }
};

TEST_F(DictionaryPageTest, AFormAddedOnThePageIsReplacedInADictation)
{
    AppSettings settings = OrvaneApp::cloudSettings();
    settings.insertion.method = InsertionMethod::accessibility;
    launch(settings, {{"LANGUAGE", "ru"}});

    ASSERT_TRUE(test::waitUntil(60, [&] { return clickTrayMenuItem(app->pid(), "Словарь"); }))
        << "no \"Словарь…\" in the tray menu";
    ASSERT_NO_FATAL_FAILURE(typeInto("Слова", "орвейн"));
    ASSERT_NO_FATAL_FAILURE(typeInto("Замена", "Orvane"));
    // Return in the replacement field adds the entry, as "Добавить" does.
    ASSERT_EQ(E2EDesktop::launch({"xdotool", "key", "Return"})->wait(20), 0);
    // The new row shows the form as a chip with its remove button.
    EXPECT_TRUE(test::waitUntil(60, [&] {
        return AccessibleTree::find(app->pid(), "push button", "Убрать эту форму").has_value();
    })) << "no row for the new entry";
    screenshot("dictionary-added");

    service.answerSentence("Сегодня орвейн записал заметку.");
    // The settings window (titled after its section) closed as a user closes it: the target's window is
    // active again.
    ASSERT_EQ(E2EDesktop::launch({"wmctrl", "-c", "Словарь"})->wait(20), 0);
    const std::string target = std::to_string(desktop().targetPid());
    EXPECT_TRUE(test::waitUntil(60, [&] {
        return test::runProgram({"xdotool", "getactivewindow", "getwindowpid"}).starts_with(target);
    })) << "the target's window did not become active";
    ASSERT_TRUE(desktop().focusTarget("line"));
    holdAndSpeak();
    EXPECT_TRUE(test::waitUntil(60, [&] {
        const auto text = desktop().focusedText();
        return text && text->find("Orvane") != std::string::npos;
    })) << desktop().focusedText().value_or("(unreadable)");
    EXPECT_EQ(desktop().focusedText().value_or("").find("орвейн"), std::string::npos);
}

} // namespace
} // namespace orvane::e2e
