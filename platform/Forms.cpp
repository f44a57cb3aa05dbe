#include "Forms.h"

#include "Bytes.h"
#include "SysUtils.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>

TApplication* Application = nullptr;

namespace {

constexpr unsigned char FullStop = '.';

// Backstop for exceptions thrown from Qt's own dispatch of an event.
class TGuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* Receiver, QEvent* Event) override {
        bool Handled = false;
        Application->Dispatch([&] { Handled = QApplication::notify(Receiver, Event); });
        return Handled;
    }
};

} // namespace

std::string ErrorReportText(std::string_view Message) {
    std::string Text(Message);
    if (!Text.empty() && static_cast<unsigned char>(Text.back()) > FullStop)
        Text += '.';
    return Text;
}

TApplication::TApplication(int& argc, char** argv) {
    Qt = std::make_unique<TGuardedApplication>(argc, argv);
    Application = this;
}

TApplication::~TApplication() {
    delete MainForm;
    Application = nullptr;
}

void TApplication::SetTitle(const std::string& Title) {
    AppTitle = Title;
    QApplication::setApplicationName(FromBytes(Title));
}

int TApplication::Run() {
    if (MainForm)
        MainForm->show();
    return QApplication::exec();
}

bool TApplication::Dispatch(const std::function<void()>& Handler) {
    try {
        Handler();
        return true;
    } catch (const Exception& E) {
        ShowException(E.Message());
    } catch (const std::exception& E) {
        ShowException(E.what());
    } catch (...) {
        ShowException({});
    }
    return false;
}

void TApplication::ShowException(std::string_view Message) {
    const std::string Text = ErrorReportText(Message);
    QMessageBox Box(QMessageBox::Critical, FromBytes(AppTitle), FromBytes(Text), QMessageBox::Ok);
    Box.setWindowModality(Qt::ApplicationModal);
    Box.exec();
}

TForm::TForm(QWidget* Parent) : QWidget(Parent) {}

void TForm::SetCaption(const std::string& Caption) {
    setWindowTitle(FromBytes(Caption));
}

void TForm::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    if (Shown)
        return; // restoring from the task bar is no new showing
    Shown = true;
    if (OnShow)
        Application->Dispatch(OnShow);
    if (const QScreen* Screen = screen()) {
        QRect Frame = frameGeometry();
        Frame.moveCenter(Screen->availableGeometry().center());
        move(Frame.topLeft());
    }
}

void TForm::closeEvent(QCloseEvent* Event) {
    if (OnClose && !Application->Dispatch(OnClose)) {
        Event->ignore();
        return;
    }
    Event->accept();
}
