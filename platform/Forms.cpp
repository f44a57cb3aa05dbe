#include "Forms.h"

#include "Bytes.h"
#include "Messages.h"
#include "SysUtils.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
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
    std::string Failure;
    if (TryHandler(Handler, Failure))
        return true;
    ShowException(Failure);
    return false;
}

bool TApplication::TryHandler(const std::function<void()>& Handler, std::string& Failure) {
    try {
        Handler();
        return true;
    } catch (const Exception& E) {
        Failure = E.Message();
    } catch (const std::exception& E) {
        Failure = E.what();
    } catch (...) {
        Failure.clear();
    }
    return false;
}

void TApplication::ShowException(std::string_view Message) {
    const std::string Text = ErrorReportText(Message);
    QMessageBox Box(QMessageBox::Critical, FromBytes(AppTitle), FromBytes(Text), QMessageBox::Ok);
    Box.setWindowModality(Qt::ApplicationModal);
    Box.exec();
}

bool TApplication::ShowCloseFailure(std::string_view Message) {
    const std::string Text = ErrorReportText(Message);
    QMessageBox Box(QMessageBox::Critical, FromBytes(AppTitle), FromBytes(Text));
    // Staying open is the default and the answer to Escape: closing
    // without saving loses the changes, so it takes a deliberate choice.
    QPushButton* Retry = Box.addButton(FromBytes(RetrySaveCaption), QMessageBox::AcceptRole);
    QPushButton* Close =
        Box.addButton(FromBytes(CloseUnsavedCaption), QMessageBox::DestructiveRole);
    Box.setDefaultButton(Retry);
    Box.setEscapeButton(Retry);
    Box.setWindowModality(Qt::ApplicationModal);
    Box.exec();
    return Box.clickedButton() == Close;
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
    std::string Failure;
    if (OnClose && !Application->TryHandler(OnClose, Failure) &&
        !Application->ShowCloseFailure(Failure)) {
        Event->ignore();
        return;
    }
    Event->accept();
}
