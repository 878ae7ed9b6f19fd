// The desktop program Qorv.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Quorvane 4.19");
    window.show();
    return application.exec();
}
