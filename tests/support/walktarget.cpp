// A small window program the walk support test drives: a line edit that prints its text and quits on
// Return, and a button that turns the window's title into "Clicked".
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Walk target"));
    window.setGeometry(100, 100, 300, 120);
    auto *edit = new QLineEdit(&window);
    auto *button = new QPushButton(QStringLiteral("Click me"), &window);
    button->setFixedSize(200, 40);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    layout->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, &window,
                     [&window] { window.setWindowTitle(QStringLiteral("Clicked")); });
    QObject::connect(edit, &QLineEdit::returnPressed, &application, [edit] {
        std::printf("typed: %s\n", qPrintable(edit->text()));
        std::fflush(stdout);
        QApplication::exit(3);
    });
    window.show();
    edit->setFocus();
    return application.exec();
}
