/*
 * Gives the view tests one shared off-screen QApplication with a temporary runtime folder of its
 * own, and saves their pictures into the artefacts folder.
 */
#include "ViewTestSupport.h"

#include <QDir>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace orvane::overlay::testing {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "orvane-overlay-tests";
    static char* argv[] = {name, nullptr};
    // Runs once on the first call; argc and argv are static because QApplication needs them to
    // stay valid for its whole lifetime.
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // A runtime folder of our own, removed at exit.
        static std::string runtime = (std::filesystem::temp_directory_path() / "orvane-overlay-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, which is why the string is static and writable; if
        // it fails, XDG_RUNTIME_DIR is left unchanged.
        if (mkdtemp(runtime.data())) {
            qputenv("XDG_RUNTIME_DIR", runtime.c_str());
            std::atexit([] { std::filesystem::remove_all(runtime); });
        }
        return new QApplication(argc, argv);
    }();
    return *app;
}

QString saveArtefact(const QImage& image, const QString& name)
{
    QDir dir(QStringLiteral(ORVANE_ARTEFACTS_DIR));
    // Creates the artefacts folder if it is missing, so the save that follows has somewhere to
    // write.
    dir.mkpath(QStringLiteral("."));
    QString path = dir.filePath(name);
    image.save(path);
    return path;
}

} // namespace orvane::overlay::testing
