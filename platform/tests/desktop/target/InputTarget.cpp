// A small window for the desktop tests of text insertion and hotkeys: a line
// edit, a password line edit and a text edit. It reports on standard output
// every change of a field ("text <field> <escaped text>") and every key press
// it receives ("key <Qt key code> <modifiers>"), and obeys "focus <field>"
// (answered with "focused <field>" once the field has the focus of the active
// window), "clear" (every field, answered with "cleared") and "quit" on
// standard input.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::cout << line.toStdString() << std::endl;
}

QString escaped(QString text)
{
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

class KeyReporter final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            say(QStringLiteral("key %1 %2").arg(key->key()).arg(key->modifiers().toInt()));
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvane-input-target"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Orvane input target"));
    auto* layout = new QVBoxLayout(&window);
    auto* line = new QLineEdit(&window);
    auto* password = new QLineEdit(&window);
    auto* edit = new QTextEdit(&window);
    line->setAccessibleName(QStringLiteral("line"));
    password->setAccessibleName(QStringLiteral("password"));
    password->setEchoMode(QLineEdit::Password);
    edit->setAccessibleName(QStringLiteral("edit"));
    layout->addWidget(line);
    layout->addWidget(password);
    layout->addWidget(edit);

    QObject::connect(line, &QLineEdit::textChanged, [](const QString& t) { say("text line " + escaped(t)); });
    QObject::connect(password, &QLineEdit::textChanged, [](const QString& t) { say("text password " + escaped(t)); });
    QObject::connect(edit, &QTextEdit::textChanged, [edit] { say("text edit " + escaped(edit->toPlainText())); });

    KeyReporter reporter;
    app.installEventFilter(&reporter);

    // The field a "focus" command asked for is told focused once it has the
    // focus of the active window (the window manager may answer the
    // activation late): only then do the readers of the focus find it.
    QWidget* asked = nullptr;
    QString askedName;
    const auto tellWhenFocused = [&] {
        if (asked && asked->hasFocus() && window.isActiveWindow()) {
            say(QStringLiteral("focused ") + askedName);
            asked = nullptr;
        }
    };
    QObject::connect(&app, &QApplication::focusChanged, tellWhenFocused);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string command;
        if (!std::getline(std::cin, command) || command == "quit") {
            app.quit();
            return;
        }
        if (command == "clear") {
            line->clear();
            password->clear();
            edit->clear();
            say(QStringLiteral("cleared"));
            return;
        }
        QWidget* target = command == "focus line" ? static_cast<QWidget*>(line)
            : command == "focus password"         ? static_cast<QWidget*>(password)
            : command == "focus edit"             ? static_cast<QWidget*>(edit)
                                                  : nullptr;
        if (target) {
            asked = target;
            askedName = QString::fromStdString(command.substr(6));
            window.activateWindow();
            target->setFocus(Qt::OtherFocusReason);
            tellWhenFocused();
        }
    });

    window.resize(500, 400);
    window.show();
    line->setFocus();
    say(QStringLiteral("ready"));
    return app.exec();
}
