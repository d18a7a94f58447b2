// A small Qt application that plays the application being dictated into: one
// window with a text field that takes the focus. It reports on its standard
// output, one line each: "ready <window id>" once its field has the focus,
// "text <text>" after every edit, "click" for every mouse press in the field,
// "focus-out" when the field loses the focus.

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class Watcher : public QObject {
public:
    Watcher(QWidget* window, QLineEdit* field)
        : window_(window)
        , field_(field)
    {
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == field_) {
            if (event->type() == QEvent::MouseButtonPress)
                say("click");
            if (event->type() == QEvent::FocusIn && !ready_ && window_->isActiveWindow()) {
                ready_ = true;
                say(QString("ready %1").arg(window_->winId()));
            }
            if (event->type() == QEvent::FocusOut)
                say("focus-out");
        }
        if (object == window_ && event->type() == QEvent::WindowActivate && !ready_ && field_->hasFocus()) {
            ready_ = true;
            say(QString("ready %1").arg(window_->winId()));
        }
        return false;
    }

private:
    QWidget* window_;
    QLineEdit* field_;
    bool ready_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Focus target");
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* field = new QLineEdit(&window);
    // The field fills the window, so that any click on the window is a click in it.
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(field);
    Watcher watcher(&window, field);
    field->installEventFilter(&watcher);
    window.installEventFilter(&watcher);
    QObject::connect(field, &QLineEdit::textChanged, [](const QString& text) { say("text " + text); });
    window.setGeometry(100, 100, 500, 300);
    window.show();
    field->setFocus();
    window.activateWindow();
    return app.exec();
}
