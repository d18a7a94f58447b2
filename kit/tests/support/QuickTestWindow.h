#pragma once

// A QML component (a page, a control, a whole window's content) loaded for
// real in a test, under the offscreen platform with the software renderer:
// items found by objectName, clicked and typed into with QTest, and the
// picture saved as a PNG artefact. The first window makes the test binary's
// QApplication (offscreen); a binary that uses this needs no other.

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace orvane::test {

class QuickTestWindow {
public:
    // Loads the component with these initial properties (its required ones
    // included) in a widget of `size`, shown offscreen. A component that does
    // not load fails the test with the QML errors.
    QuickTestWindow(const QUrl& component, const QVariantMap& properties, QSize size = QSize(760, 600));
    // Hosts a widget made elsewhere (a window's content), shown offscreen.
    QuickTestWindow(std::unique_ptr<QWidget> content, QSize size);
    ~QuickTestWindow();
    QuickTestWindow(const QuickTestWindow&) = delete;
    QuickTestWindow& operator=(const QuickTestWindow&) = delete;

    bool loaded() const { return root() != nullptr; }
    QQuickWidget& widget() { return *widget_; }
    QQuickItem* root() const;
    // The first item with this objectName; nullptr (and a test failure) when none.
    QQuickItem* item(const QString& objectName);
    // Whether an item with this objectName exists and is visible, without failing.
    bool shows(const QString& objectName);

    // Clicks the middle of the item (it must be visible) with the button.
    void click(const QString& objectName, Qt::MouseButton button = Qt::LeftButton);
    // Clicks the item to focus it, then types the text.
    void type(const QString& objectName, const QString& text);
    // Presses a key with modifiers on whatever has the focus.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Lets bindings, layouts and loaders settle.
    void settle();
    void resize(QSize size);

    // The item as a screen reader that starts now sees it; null, and a test
    // failure, when there is no such item.
    QAccessibleInterface* accessible(const QString& objectName);
    // Runs the item's Press as a screen reader does, then lets the view
    // settle; a failure, naming what the item offers instead, when it has
    // no Press.
    ::testing::AssertionResult press(const QString& objectName);
    // Whether a screen reader walking down from the window reaches the item.
    bool reachable(const QString& objectName);

    // The visible empty fields whose placeholder is wider than the room their
    // padding leaves it (it would be drawn cut short), as "objectName: text".
    QStringList clippedPlaceholders() const;

    // Saves the picture as <artefacts>/screenshots/<name>.png, prints the path
    // and gives it back.
    std::filesystem::path screenshot(const std::string& name);

private:
    std::unique_ptr<QWidget> window_;
    QQuickWidget* widget_ = nullptr;
};

// Whether the item's rectangle lies inside the frame (a point of rounding
// allowed); when not, where it lies in the frame's coordinates.
::testing::AssertionResult liesInside(QQuickItem* item, QQuickItem* frame);

// What Qt logs while this lives (a QML binding loop, a type error in a
// binding), kept instead of printed.
class LoggedMessages {
public:
    LoggedMessages();
    ~LoggedMessages();
    LoggedMessages(const LoggedMessages&) = delete;
    LoggedMessages& operator=(const LoggedMessages&) = delete;

    // The messages holding `part`, one per line.
    std::string matching(const QString& part) const;

private:
    QtMessageHandler previous_;
};

// The test binary's QApplication on the offscreen platform, with Qt Quick prepared.
void prepareQuickTests();

// Where the test binaries leave their artefacts (the build's artefacts folder).
std::filesystem::path artefactsFolder();

} // namespace orvane::test
