/*
 * Test support for Qt Quick content under gtest. A global environment creates one QApplication on
 * the offscreen platform with the software renderer, and QuickTestWindow shows a QQuickWidget in a
 * window, finds items by objectName and drives them through the mouse, the keys and the
 * accessibility interfaces. Every action ends with settle(), which runs events and draws frames so
 * that layouts and deferred deletions are done before the test checks anything. Lookups report a
 * missing item through a non-fatal EXPECT and return null, so the test goes on. LoggedMessages
 * collects Qt's log into one shared, locked list while it lives.
 */
#include "kit/tests/support/QuickTestWindow.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <gtest/gtest.h>

#include "kit/quickhost/QuickContent.h"
#include "kit/quickhost/QuickSetup.h"

namespace orvane::test {

namespace {

QApplication* theApp = nullptr;

// The binary's QApplication, made before the first test and gone after the last.
class QuickEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("QT_QUICK_BACKEND", "software", 1);
        // QApplication keeps references to argc and argv for as long as it lives, so they are
        // static; the variables above are set first, so they are already in place when Qt reads
        // them.
        static int argc = 1;
        static char name[] = "orvane_quick_tests";
        static char* argv[] = {name, nullptr};
        theApp = new QApplication(argc, argv);
    }
    void TearDown() override
    {
        delete theApp;
        theApp = nullptr;
    }
};

// Registered during static initialisation, before main runs the tests; gtest takes ownership of
// the environment and runs SetUp before the first test.
[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment(new QuickEnvironment);

void application()
{
    EXPECT_NE(theApp, nullptr) << "no QApplication: the quick test environment did not start";
}

QQuickItem* findItem(QQuickItem* under, const QString& objectName)
{
    if (!under)
        return nullptr;
    if (under->objectName() == objectName)
        return under;
    // Children of items first (what is drawn), then other QObject children
    // (items of popups and loaders are reached through their visual parents).
    for (QQuickItem* child : under->childItems())
        if (QQuickItem* found = findItem(child, objectName))
            return found;
    // findChild searches every QObject descendant recursively, so it also reaches items whose
    // visual parent lies outside this subtree.
    return under->findChild<QQuickItem*>(objectName);
}

} // namespace

void prepareQuickTests()
{
    application();
    kit::QuickSetup::prepare();
}

std::filesystem::path artefactsFolder()
{
    return ORVANE_ARTEFACTS_DIR;
}

QuickTestWindow::QuickTestWindow(const QUrl& component, const QVariantMap& properties, QSize size)
{
    application();
    kit::QuickContent content = kit::makeQuickContent(component, properties);
    EXPECT_TRUE(content.errors.isEmpty()) << content.errors.toStdString();
    // widget_ is taken before ownership moves to window_, so both point at the same widget, which
    // here is the window itself.
    widget_ = content.widget.get();
    window_ = std::move(content.widget);
    window_->resize(size);
    window_->show();
    settle();
}

QuickTestWindow::QuickTestWindow(std::unique_ptr<QWidget> content, QSize size)
{
    application();
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // widget_ stays null when the content is not a QQuickWidget, and root() and item() then find
    // nothing.
    widget_ = qobject_cast<QQuickWidget*>(content.get());
    EXPECT_NE(widget_, nullptr) << "the content is not a QQuickWidget";
    // addWidget reparents the content into window_, which owns it from here on.
    layout->addWidget(content.release());
    window_->resize(size);
    window_->show();
    settle();
}

QuickTestWindow::~QuickTestWindow() = default;

QQuickItem* QuickTestWindow::root() const
{
    return widget_ ? widget_->rootObject() : nullptr;
}

QQuickItem* QuickTestWindow::item(const QString& objectName)
{
    QQuickItem* found = findItem(root(), objectName);
    if (!found && widget_)
        found = findItem(widget_->quickWindow()->contentItem(), objectName);
    EXPECT_NE(found, nullptr) << "no item named " << objectName.toStdString();
    return found;
}

bool QuickTestWindow::shows(const QString& objectName)
{
    QQuickItem* found = findItem(root(), objectName);
    if (!found && widget_)
        found = findItem(widget_->quickWindow()->contentItem(), objectName);
    // Unlike item(), a missing item is not a failure here; it just gives false.
    return found && found->isVisible();
}

QAccessibleInterface* QuickTestWindow::accessible(const QString& objectName)
{
    QQuickItem* found = item(objectName);
    // A screen reader starts now, with the window already up, as it does on
    // a desktop: every control hears that accessibility came on.
    QAccessible::setActive(false);
    QAccessible::setActive(true);
    QAccessibleInterface* accessible = found ? QAccessible::queryAccessibleInterface(found) : nullptr;
    // A missing item has already failed in item(), so only a found item without an accessible
    // interface fails here.
    EXPECT_TRUE(!found || accessible) << objectName.toStdString() << " has no accessible interface";
    return accessible;
}

::testing::AssertionResult QuickTestWindow::press(const QString& objectName)
{
    QAccessibleInterface* control = accessible(objectName);
    if (!control)
        return ::testing::AssertionFailure() << objectName.toStdString() << " is not there";
    QAccessibleActionInterface* actions = control->actionInterface();
    const QString press = QAccessibleActionInterface::pressAction();
    if (!actions)
        return ::testing::AssertionFailure() << objectName.toStdString() << " offers no action";
    // The failure message lists the actions the control does offer.
    if (!actions->actionNames().contains(press))
        return ::testing::AssertionFailure()
            << objectName.toStdString() << " offers only " << actions->actionNames().join(", ").toStdString();
    actions->doAction(press);
    settle();
    return ::testing::AssertionSuccess();
}

namespace {

bool reaches(QAccessibleInterface* under, QObject* wanted, int depth)
{
    // The depth limit of 64 bounds the recursion.
    if (!under || depth > 64)
        return false;
    if (under->object() == wanted)
        return true;
    for (int i = 0; i < under->childCount(); ++i)
        if (reaches(under->child(i), wanted, depth + 1))
            return true;
    return false;
}

} // namespace

bool QuickTestWindow::reachable(const QString& objectName)
{
    QQuickItem* found = item(objectName);
    // True when the item appears anywhere in the accessibility tree below the whole window, so
    // that a walk starting at the window would meet it.
    return found && reaches(QAccessible::queryAccessibleInterface(window_.get()), found, 0);
}

namespace {

void collectClippedPlaceholders(const QQuickItem* item, QStringList& clipped)
{
    // An invisible item and everything under it are skipped.
    if (!item || !item->isVisible())
        return;
    const QString placeholder = item->property("placeholderText").toString();
    // Only an empty field shows its placeholder. Example: a width of 200 with 10 px of padding on
    // each side leaves 180, so a placeholder 180.4 px wide passes and one 181 px wide is reported.
    if (!placeholder.isEmpty() && item->property("text").toString().isEmpty()) {
        const double room
            = item->width() - item->property("leftPadding").toDouble() - item->property("rightPadding").toDouble();
        const double needed = QFontMetricsF(item->property("font").value<QFont>()).horizontalAdvance(placeholder);
        if (needed > room + 0.5)
            clipped << item->objectName() + ": " + placeholder;
    }
    for (const QQuickItem* child : item->childItems())
        collectClippedPlaceholders(child, clipped);
}

} // namespace

QStringList QuickTestWindow::clippedPlaceholders() const
{
    QStringList clipped;
    collectClippedPlaceholders(root(), clipped);
    return clipped;
}

void QuickTestWindow::click(const QString& objectName, Qt::MouseButton button)
{
    QQuickItem* target = item(objectName);
    if (!target)
        return;
    EXPECT_TRUE(target->isVisible()) << objectName.toStdString() << " is not visible";
    // mapToScene gives the centre in the scene, which fills the QQuickWidget, so the point goes
    // straight to QTest as a widget position.
    const QPointF middle = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(widget_, button, Qt::NoModifier, middle.toPoint());
    settle();
}

void QuickTestWindow::type(const QString& objectName, const QString& text)
{
    // The click gives the field focus, so the key clicks land in it.
    click(objectName);
    QTest::keyClicks(widget_, text);
    settle();
}

void QuickTestWindow::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(widget_, key, modifiers);
    settle();
}

void QuickTestWindow::settle()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents does not run deferred deletions, so they are sent here explicitly; three
        // rounds let work posted in one round finish in the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Layouts are polished when a frame is drawn: draw one.
        if (widget_)
            (void)widget_->grabFramebuffer();
    }
}

void QuickTestWindow::resize(QSize size)
{
    window_->resize(size);
    settle();
}

std::filesystem::path QuickTestWindow::screenshot(const std::string& name)
{
    settle();
    const std::filesystem::path folder = artefactsFolder() / "screenshots";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / (name + ".png");
    // Without a QQuickWidget the image is null and the expectation fails, but the path is still
    // returned.
    const QImage picture = widget_ ? widget_->grabFramebuffer() : QImage();
    EXPECT_FALSE(picture.isNull()) << "nothing drawn for " << name;
    EXPECT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG")) << file;
    std::printf("screenshot: %s\n", file.c_str());
    return file;
}

::testing::AssertionResult liesInside(QQuickItem* item, QQuickItem* frame)
{
    if (!item || !frame)
        return ::testing::AssertionFailure() << "no such item";
    // The item's own rectangle in the frame's coordinates, following every transform between the
    // two.
    const QRectF place = item->mapRectToItem(frame, QRectF(0, 0, item->width(), item->height()));
    // One pixel of slack on each side absorbs rounding: a 100×50 frame accepts anything from -1,-1
    // to 101,51.
    const QRectF room = QRectF(0, 0, frame->width(), frame->height()).adjusted(-1, -1, 1, 1);
    if (room.contains(place))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << item->objectName().toStdString() << " at " << place.x() << "," << place.y()
                                         << " " << place.width() << "×" << place.height() << " leaves "
                                         << frame->objectName().toStdString() << " of " << frame->width() << "×"
                                         << frame->height();
}

namespace {
// Qt logs from any thread (the scene graph's, a loader's), so the kept
// messages are guarded.
struct KeptMessages {
    std::mutex mutex;
    QStringList messages;
};

KeptMessages& keptMessages()
{
    static KeptMessages kept;
    return kept;
}
} // namespace

LoggedMessages::LoggedMessages()
{
    {
        // Cleared first, so matching() sees only what was logged after this object was made; every
        // instance shares this one list.
        std::lock_guard lock(keptMessages().mutex);
        keptMessages().messages.clear();
    }
    // The handler keeps the text of every message type and does not pass it on, so captured
    // messages are not printed; previous_ is restored in the destructor.
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        std::lock_guard lock(keptMessages().mutex);
        keptMessages().messages << text;
    });
}

LoggedMessages::~LoggedMessages()
{
    qInstallMessageHandler(previous_);
}

std::string LoggedMessages::matching(const QString& part) const
{
    std::lock_guard lock(keptMessages().mutex);
    // filter matches part as a substring, and the matches are joined with newlines.
    return keptMessages().messages.filter(part).join(QChar(0x0a)).toStdString();
}

} // namespace orvane::test

// Qt Quick's software renderer keeps the pictures of images (QPixmap-backed
// textures and their paint engines) past the end of the process; the leak
// checker is told so for every binary that loads QML.
extern "C" const char* __lsan_default_suppressions()
{
    // Each line is a LeakSanitizer rule: a leak whose stack has a frame matching the name is not
    // reported.
    return "leak:QSGTexture::QSGTexture\n"
           "leak:QPixmap::fromImage\n"
           "leak:QRasterPaintEngine\n"
           "leak:QImage::paintEngine\n"
           "leak:QImageData::create\n"
           "leak:libfontconfig.so\n";
}
