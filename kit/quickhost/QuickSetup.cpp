/*
 * Sets up Qt Quick for the application's windows in three parts: a one-time global preparation of
 * language, renderer, style and icon theme; import paths and image providers for each engine; and
 * a dark palette built by hand. useDarkPalette records the choice in darkInUse and sets the widget
 * palette. followPalette copies the dark colours into a Qt Quick window's palette only while that
 * flag is set, so only windows it is called for after the choice take them.
 */
#include "kit/quickhost/QuickSetup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaEnum>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QStyle>
#include <QTranslator>
#include <utility>

#include "kit/quickhost/SymbolImageProvider.h"
#include "kit/quickhost/ThemeIconProvider.h"

namespace orvane::kit::QuickSetup {

namespace {

// Qt's own texts (the file dialog, the text fields' menu, dates and numbers)
// in Russian, as every other text is, whatever the system language.
void speakRussian()
{
    // The default locale governs number and date formatting for every QLocale made afterwards.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    for (const char* catalog : {"qtbase", "qtdeclarative"}) {
        // Each translator is a child of the application object, so it lives as long as the
        // application. A translator whose catalog is not found in Qt's translations folder is
        // deleted at once, and Qt's texts then stay untranslated.
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(russian, QString::fromLatin1(catalog), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

// Set only by useDarkPalette and read by followPalette; false until a dark palette is chosen.
bool darkInUse = false;

// Every colour of one group of `from` into a group of a Qt Quick palette,
// whose properties are named after the roles ("window", "windowText", …).
void copyGroup(QObject& group, const QPalette& from, QPalette::ColorGroup which)
{
    // Walks ColorRole's keys through the meta-object, so every role is covered without a hand-kept
    // list.
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    for (int i = 0; i < roles.keyCount(); ++i) {
        const auto role = static_cast<QPalette::ColorRole>(roles.value(i));
        // NoRole and the NColorRoles count are not colours.
        if (role == QPalette::NoRole || role >= QPalette::NColorRoles)
            continue;
        QByteArray name(roles.key(i));
        // Only the first letter is lowered: "WindowText" becomes "windowText" and "ToolTipBase"
        // becomes "toolTipBase".
        name[0] = static_cast<char>(QChar::toLower(static_cast<char16_t>(name[0])));
        // Roles that the Qt Quick group has no property for are skipped, so setProperty never adds
        // dynamic properties.
        if (group.metaObject()->indexOfProperty(name.constData()) >= 0)
            group.setProperty(name.constData(), from.color(which, role));
    }
}

} // namespace

void prepare()
{
    // The function-local static is initialised on the first call only, so later calls return at
    // once.
    static const bool prepared = [] {
        speakRussian();
        // The software backend draws Qt Quick scenes on the CPU, without any GPU API.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
        // Some platforms (offscreen) look for icon themes only in the resources.
        QStringList paths = QIcon::themeSearchPaths();
        // The icons folders found in the data locations are added after the existing search paths,
        // with duplicates left out.
        for (const QString& folder :
            QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory))
            if (!paths.contains(folder))
                paths << folder;
        QIcon::setThemeSearchPaths(paths);
        // Without a desktop that names one, Qt looks only in hicolor, which
        // holds no symbolic icons.
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)prepared;
}

void prepareEngine(QQmlEngine& engine)
{
    // Makes QML modules compiled into the resources under qrc:/qt/qml importable.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    engine.addImageProvider(QStringLiteral("icon"), new ThemeIconProvider);
}

QPalette darkPalette()
{
    // Roles set without a group apply to every group; only the three disabled text colours differ.
    QPalette palette;
    const QColor window(0x2b, 0x2b, 0x2d);
    const QColor base(0x1f, 0x1f, 0x21);
    const QColor text(0xf2, 0xf2, 0xf4);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3c));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
    palette.setColor(QPalette::Light, QColor(0x48, 0x48, 0x4a));
    palette.setColor(QPalette::Midlight, QColor(0x3a, 0x3a, 0x3c));
    palette.setColor(QPalette::Mid, QColor(0x2c, 0x2c, 0x2e));
    palette.setColor(QPalette::Dark, QColor(0x1c, 0x1c, 0x1e));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6e, 0x6e, 0x73));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6e, 0x6e, 0x73));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x6e, 0x6e, 0x73));
    return palette;
}

void useDarkPalette(bool dark)
{
    darkInUse = dark;
    if (dark)
        QApplication::setPalette(darkPalette());
    else
        QApplication::setPalette(QApplication::style()->standardPalette());
}

void followPalette(QQuickWindow& window)
{
    // Nothing is copied while the light palette is in use.
    if (!darkInUse)
        return;
    // The window's palette property holds an object whose active, inactive and disabled properties
    // are the groups; if the object or a group is missing, it is skipped.
    auto* palette = window.property("palette").value<QObject*>();
    if (!palette)
        return;
    const QPalette dark = darkPalette();
    const std::pair<const char*, QPalette::ColorGroup> groups[] = {
        {"active", QPalette::Active}, {"inactive", QPalette::Inactive}, {"disabled", QPalette::Disabled}};
    for (const auto& [name, which] : groups)
        if (auto* group = palette->property(name).value<QObject*>())
            copyGroup(*group, dark, which);
}

} // namespace orvane::kit::QuickSetup
