#include "Forms.h"

#include "Bytes.h"
#include "Languages.h"
#include "Messages.h"
#include "SysUtils.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <cstdio>
#include <unistd.h>
#include <vector>

TApplication* Application = nullptr;

namespace {

constexpr unsigned char FullStop = '.';

// Backstop for exceptions thrown from Qt's own dispatch of an event.
class TGuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* Receiver, QEvent* Event) override {
        // Qt sends events while it is made, before our object is there.
        if (!Application)
            return QApplication::notify(Receiver, Event);
        bool Handled = false;
        Application->Dispatch([&] { Handled = QApplication::notify(Receiver, Event); });
        return Handled;
    }
};

// WORKAROUND: Qt ends a program that finds no display with qFatal, which
// aborts (status 134) after several lines about plugins and reinstalling.
// While the application object is made, Qt's messages are held back: a
// fatal one ends the program with our one line instead and status 1, and
// where the start succeeds they are passed on as they came.
class TNoDisplayGuard {
public:
    TNoDisplayGuard() { Previous = qInstallMessageHandler(Hold); }
    ~TNoDisplayGuard() {
        qInstallMessageHandler(Previous);
        for (const auto& [Type, Text] : Held)
            Previous(Type, QMessageLogContext(), Text);
        Held.clear();
    }
    TNoDisplayGuard(const TNoDisplayGuard&) = delete;
    TNoDisplayGuard& operator=(const TNoDisplayGuard&) = delete;

private:
    static void Hold(QtMsgType Type, const QMessageLogContext&, const QString& Text) {
        if (Type != QtFatalMsg) {
            Held.emplace_back(Type, Text);
            return;
        }
        std::fprintf(stderr, "%s\n", NoDisplayMessage().c_str());
        std::fflush(stderr);
        ::_exit(NoDisplayExit);
    }
    static constexpr int NoDisplayExit = 1;
    static inline std::vector<std::pair<QtMsgType, QString>> Held;
    QtMessageHandler Previous = nullptr;
};

} // namespace

std::string ErrorReportText(std::string_view Message) {
    std::string Text(Message);
    if (!Text.empty() && static_cast<unsigned char>(Text.back()) > FullStop)
        Text += '.';
    return Text;
}

TApplication::TApplication(int& argc, char** argv) {
    {
        const TNoDisplayGuard Guard;
        Qt = std::make_unique<TGuardedApplication>(argc, argv);
    }
    UseLanguage(CurrentLanguage()); // now Qt's own texts too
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

void TApplication::SetDesktopFileName(const std::string& Name) {
    QGuiApplication::setDesktopFileName(FromBytes(Name));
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
    QPushButton* Retry = Box.addButton(FromBytes(RetrySaveCaption()), QMessageBox::AcceptRole);
    QPushButton* Close =
        Box.addButton(FromBytes(CloseUnsavedCaption()), QMessageBox::DestructiveRole);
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
