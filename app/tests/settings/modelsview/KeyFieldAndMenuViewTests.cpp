#include <fstream>

#include <gtest/gtest.h>

#include "app/settings/models/AIModelMenuModel.h"
#include "app/settings/models/APIKeyFieldModel.h"
#include "app/tests/settings/models/ModelsFixture.h"
#include "kit/tests/support/QuickTestWindow.h"

namespace orvane::settings {
namespace {

QVariantMap withModel(const char* name, QObject* model)
{
    return {{name, QVariant::fromValue(model)}};
}

// A control placed at the top left of a plain page, as a page would hold it
// (loaded as the root, it would be stretched over the whole view).
QUrl hostOf(const test::TempFolder& folder, const std::string& control, const std::string& property)
{
    const auto file = folder / (control + "Host.qml");
    std::ofstream(file) << "import QtQuick\nimport OrvaneModelsPage\nItem {\n    id: host\n"
                        << "    required property var " << property << "\n    " << control
                        << " { objectName: \"menu\"; x: 10; y: 10; " << property << ": host." << property
                        << " }\n}\n";
    return QUrl::fromLocalFile(QString::fromStdString(file.string()));
}

class KeyFieldViewTest : public ::testing::Test, protected test::ModelsFixture {
protected:
    KeyChecks checks{keys, ui, validator, {}};
};

TEST_F(KeyFieldViewTest, TypingAKeyAndPressingSaveStoresItInTheKeyring)
{
    APIKeyFieldModel field(checks, ui, "anthropic", "https://console.anthropic.com/settings/keys");
    test::QuickTestWindow window(QUrl("qrc:/qt/qml/OrvaneModelsPage/APIKeyField.qml"), withModel("field", &field),
        QSize(520, 80));
    ASSERT_TRUE(window.loaded());
    EXPECT_FALSE(window.shows("apiKey.save"));
    EXPECT_FALSE(window.shows("apiKey.check"));
    EXPECT_TRUE(window.shows("apiKey.link"));
    window.screenshot("models-key-field-empty");

    window.type("apiKey.field", "sk-ant-test");
    window.settle();
    ASSERT_TRUE(window.shows("apiKey.save"));
    window.screenshot("models-key-field-typed");
    window.click("apiKey.save");
    window.settle();
    EXPECT_EQ(keys.get("anthropic"), "sk-ant-test");
    EXPECT_EQ(window.item("apiKey.field")->property("text").toString(), "");
    EXPECT_TRUE(window.shows("apiKey.check"));
    EXPECT_TRUE(window.shows("apiKey.remove"));
    EXPECT_EQ(window.item("apiKey.result")->property("text").toString(), "Сохранено");

    window.click("apiKey.check");
    window.settle();
    ASSERT_EQ(validator.checks.size(), 1u);
    validator.checks[0].done(std::nullopt);
    window.settle();
    EXPECT_EQ(window.item("apiKey.result")->property("text").toString(), "✓ Ключ работает");
    window.screenshot("models-key-field-stored");

    window.click("apiKey.remove");
    window.settle();
    EXPECT_EQ(keys.get("anthropic"), std::nullopt);
    EXPECT_FALSE(window.shows("apiKey.check"));
}

TEST_F(KeyFieldViewTest, AScreenReaderHearsTheMaskedFieldsNameButNeverTheKey)
{
    APIKeyFieldModel field(checks, ui, "anthropic", "https://console.anthropic.com/settings/keys");
    test::QuickTestWindow window(QUrl("qrc:/qt/qml/OrvaneModelsPage/APIKeyField.qml"), withModel("field", &field),
        QSize(520, 80));
    ASSERT_TRUE(window.loaded());
    for (const char* typed : {"", "sk-ant-test"}) {
        if (*typed)
            window.type("apiKey.field", typed);
        QAccessibleInterface* key = window.accessible("apiKey.field");
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->text(QAccessible::Name), "API-ключ") << typed;
        EXPECT_EQ(key->role(), QAccessible::EditableText);
        EXPECT_TRUE(key->state().passwordEdit) << "reported as a password field, whose text is not read out";
    }
    EXPECT_EQ(field.property("draft").toString(), "sk-ant-test");
}

TEST_F(KeyFieldViewTest, TheMenuListsProvidersAndHandsOverTheChoice)
{
    std::vector<std::pair<std::string, std::string>> picks;
    storeLists(R"({"groq": ["llama-4-scout"]})");
    AIModelMenuModel listed(*lists, ui, "default",
        [&](const std::string& p, const std::string& m) { picks.emplace_back(p, m); });
    listed.setChoice("anthropic", "claude-haiku-5-5");

    test::QuickTestWindow window(hostOf(folder, "AIModelMenu", "menu"), withModel("menu", &listed), QSize(360, 520));
    ASSERT_TRUE(window.loaded());
    window.click("menu");
    window.settle();
    ASSERT_TRUE(window.shows("menu.item.0.0"));
    EXPECT_TRUE(window.shows("menu.others.2")) << "Groq listed a model that is not recommended";
    EXPECT_FALSE(window.shows("menu.others.1"));
    EXPECT_FALSE(window.shows("menu.custom.5")) << "the system model takes no typed id";
    window.screenshot("models-ai-menu-open");
    // The open list takes the keys: Escape closes it and picks nothing.
    window.key(Qt::Key_Escape);
    window.settle();
    EXPECT_FALSE(window.shows("menu.item.0.0"));
    EXPECT_TRUE(picks.empty());
    window.click("menu");
    window.settle();
    ASSERT_TRUE(window.shows("menu.item.1.0"));

    window.click("menu.item.1.0");
    window.settle();
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].first, "openai");

    window.click("menu");
    window.settle();
    window.click("menu.custom.2");
    window.settle();
    ASSERT_TRUE(window.shows("menu.alert.field"));
    window.type("menu.alert.field", "  llama3.3:70b ");
    window.settle();
    window.screenshot("models-ai-menu-custom");
    window.click("menu.alert.choose");
    window.settle();
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(picks[1], (std::pair<std::string, std::string>{"groq", "llama3.3:70b"}));
    EXPECT_FALSE(listed.customOpen());
}

// The same with a screen reader's Press alone: the menu opens, an entry
// picks, "Другие модели" opens its submenu whose entries pick, "Другая
// модель…" asks for the id; the key field's bin removes the key.
TEST_F(KeyFieldViewTest, AScreenReaderChoosesInTheMenuAsAClickWould)
{
    std::vector<std::pair<std::string, std::string>> picks;
    storeLists(R"({"groq": ["llama-4-scout"]})");
    AIModelMenuModel listed(*lists, ui, "default",
        [&](const std::string& p, const std::string& m) { picks.emplace_back(p, m); });
    test::QuickTestWindow window(hostOf(folder, "AIModelMenu", "menu"), withModel("menu", &listed), QSize(360, 520));
    ASSERT_TRUE(window.loaded());

    ASSERT_TRUE(window.press("menu"));
    ASSERT_TRUE(window.shows("menu.item.1.0")) << "the menu did not open";
    EXPECT_TRUE(window.press("menu.item.1.0"));
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].first, "openai");
    EXPECT_FALSE(window.shows("menu.item.1.0")) << "the menu stayed open";

    ASSERT_TRUE(window.press("menu"));
    ASSERT_TRUE(window.press("menu.others.2"));
    ASSERT_TRUE(window.shows("menu.other.2.0")) << "Другие модели opened no submenu";
    window.screenshot("models-ai-menu-pressed-others");
    EXPECT_TRUE(window.press("menu.other.2.0"));
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(picks[1], (std::pair<std::string, std::string>{"groq", "llama-4-scout"}));
    EXPECT_FALSE(window.shows("menu.other.2.0")) << "the menu stayed open";

    ASSERT_TRUE(window.press("menu"));
    ASSERT_TRUE(window.press("menu.custom.2"));
    ASSERT_TRUE(window.shows("menu.alert.cancel")) << "Другая модель… asked nothing";
    EXPECT_TRUE(window.press("menu.alert.cancel"));
    EXPECT_FALSE(listed.customOpen());
    EXPECT_EQ(picks.size(), 2u);
}

TEST_F(KeyFieldViewTest, AScreenReaderRemovesTheStoredKey)
{
    ASSERT_TRUE(keys.set("sk-ant-stored", "anthropic"));
    APIKeyFieldModel field(checks, ui, "anthropic", "https://console.anthropic.com/settings/keys");
    test::QuickTestWindow window(QUrl("qrc:/qt/qml/OrvaneModelsPage/APIKeyField.qml"), withModel("field", &field),
        QSize(520, 80));
    ASSERT_TRUE(window.loaded());
    EXPECT_TRUE(window.press("apiKey.remove"));
    EXPECT_EQ(keys.get("anthropic"), std::nullopt);
    EXPECT_FALSE(window.shows("apiKey.remove"));
}

} // namespace
} // namespace orvane::settings
