/*
 * These tests run OwnWindowsAccessibility against real Qt widgets in this process. Each test shows
 * a window holding a line edit, a password field and a button, moves the focus, and fetches the
 * focused element through application() for this process's own pid. A fake back-end records every
 * pid that reaches it, so the tests can check which queries were passed on. One QApplication
 * serves the whole binary through a gtest environment.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <unistd.h>

#include "platform/qtaccessibility/OwnWindowsAccessibility.h"

namespace orvane {
namespace {

// Every other process goes to the wrapped back-end, which answers nothing here.
class NoOtherApplications final : public Accessibility {
public:
    bool isTrusted() override { return true; }
    // Records the pid and answers nothing, so a test can tell whether the wrapper passed the query
    // on.
    ElementRef application(std::int32_t pid) override
    {
        asked.push_back(pid);
        return nullptr;
    }
    void wake(AccessibleElement&, bool) override { ++wakes; }
    void noteFocused(AccessibleElement&) override { }
    ElementRef lastFocused(AccessibleElement&) override { return nullptr; }
    std::vector<std::int32_t> asked;
    int wakes = 0;
};

// The binary's one application, gone before the program's static objects.
class ApplicationEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { app = std::make_unique<QApplication>(argc, argv); }
    void TearDown() override { app.reset(); }

private:
    // QApplication needs argc and argv to stay valid for its whole life, so they are members that
    // outlive it rather than locals.
    int argc = 1;
    char name[32] = "orvane_qt_accessibility_tests";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
};
// Registered during static initialization so it runs before any test; gtest takes ownership of the
// environment.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

class OwnWindowsAccessibilityTest : public ::testing::Test {
protected:
    // The widgets are parented to the window, which deletes them. processEvents lets showing and
    // activation take effect before any test moves the focus.
    OwnWindowsAccessibilityTest()
    {
        auto* layout = new QVBoxLayout(&window);
        line = new QLineEdit(&window);
        password = new QLineEdit(&window);
        password->setEchoMode(QLineEdit::Password);
        button = new QPushButton("Далее", &window);
        layout->addWidget(line);
        layout->addWidget(password);
        layout->addWidget(button);
        window.show();
        window.activateWindow();
        QApplication::processEvents();
    }

    // A focus change takes effect only once events are processed. The element is then fetched
    // through our own pid, and the result is null when no application element comes back.
    ElementRef focusOn(QWidget* widget)
    {
        widget->setFocus();
        QApplication::processEvents();
        ElementRef app = accessibility.application(::getpid());
        return app ? app->focusedElement() : nullptr;
    }

    NoOtherApplications others;
    // accessibility is built from others, and members are constructed in declaration order, so
    // others must be declared first.
    OwnWindowsAccessibility accessibility{others};
    QWidget window;
    QLineEdit* line = nullptr;
    QLineEdit* password = nullptr;
    QPushButton* button = nullptr;
};

TEST_F(OwnWindowsAccessibilityTest, OurFocusedFieldIsReadAndWrittenInProcess)
{
    line->setText("Привет, мир");
    // Offsets count characters, not UTF-8 bytes: "Привет, " is 8 characters, so caret 8 lies just
    // before "мир".
    line->setCursorPosition(8);
    const ElementRef field = focusOn(line);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->role(), "text");
    EXPECT_EQ(field->isEditable(), true);
    EXPECT_EQ(field->text(), "Привет, мир");
    EXPECT_EQ(field->caretOffset(), 8);
    EXPECT_EQ(field->selection(), (TextSpan{8, 0}));

    // Inserting "дорогой " at offset 8 gives "Привет, дорогой мир".
    EXPECT_TRUE(field->insertAtCaret("дорогой "));
    EXPECT_EQ(line->text().toStdString(), "Привет, дорогой мир");

    line->setSelection(0, 6);
    EXPECT_EQ(field->selectedText(), "Привет");
    // With "Привет" selected, the insert replaces the selection rather than going beside it.
    EXPECT_TRUE(field->insertAtCaret("Пока"));
    EXPECT_EQ(line->text().toStdString(), "Пока, дорогой мир");
    EXPECT_TRUE(others.asked.empty());
}

TEST_F(OwnWindowsAccessibilityTest, APasswordFieldIsSaidToBeOneAndAButtonIsNoField)
{
    const ElementRef secret = focusOn(password);
    ASSERT_TRUE(secret);
    EXPECT_EQ(secret->role(), "password text");
    // A focused button yields no field element.
    EXPECT_FALSE(focusOn(button));
}

TEST_F(OwnWindowsAccessibilityTest, AFieldThatLostTheFocusIsNoLongerWritten)
{
    const ElementRef field = focusOn(line);
    ASSERT_TRUE(field);
    password->setFocus();
    QApplication::processEvents();
    // The element taken before the focus moved refuses to write, and the line edit stays empty.
    EXPECT_FALSE(field->insertAtCaret("x"));
    EXPECT_TRUE(line->text().isEmpty());
    line->setReadOnly(true);
    const ElementRef readOnly = focusOn(line);
    ASSERT_TRUE(readOnly);
    EXPECT_EQ(readOnly->isEditable(), false);
    EXPECT_FALSE(readOnly->insertAtCaret("x"));
}

TEST_F(OwnWindowsAccessibilityTest, OtherApplicationsAreAskedOverTheBus)
{
    // A different pid is forwarded to the back-end, which answers null and records it.
    EXPECT_FALSE(accessibility.application(::getpid() + 1));
    EXPECT_EQ(others.asked, std::vector<std::int32_t>{::getpid() + 1});
}

} // namespace
} // namespace orvane
