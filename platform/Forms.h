// The application object and the form class the window derives from, on Qt
// Widgets.
//
// Every handler runs through TApplication::Dispatch: a failure (any C++
// exception) ends the handler at once, keeps what it changed so far, and is
// shown in the one error report, after which the event loop goes on. No
// exception reaches Qt's event loop. A failed close, the settings save, is
// reported with a way out: the window closes without saving if the user
// says so.
#pragma once

#include <QApplication>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

// The report's text: the message, with a full stop when it is not empty and
// its last byte, unsigned, lies above the full stop's code (46).
std::string ErrorReportText(std::string_view Message);

class TApplication {
public:
    // Takes Qt's own options out of argc and argv. Where there is no display
    // to start on, it ends the program with one line and status 1.
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    void SetTitle(const std::string& Title);
    // The name of the desktop file that launches the program, without
    // ".desktop": the window's app id on Wayland, by which docks and task
    // switchers find its launcher. On X11 they match the window's class,
    // the title, against the desktop file's StartupWMClass.
    void SetDesktopFileName(const std::string& Name);

    // Creates the form from Args; the first one created is the main window.
    template <typename TFormClass, typename... TArgs>
    void CreateForm(TFormClass*& Form, TArgs&&... Args) {
        Form = new TFormClass(std::forward<TArgs>(Args)...);
        if (!MainForm)
            MainForm = Form;
    }

    // Shows the main window, then handles events until it is closed.
    int Run();

    // Runs a handler; false when it failed (the failure has been reported).
    bool Dispatch(const std::function<void()>& Handler);
    // Runs a handler; false when it failed, with its message in Failure,
    // which nobody has seen yet.
    bool TryHandler(const std::function<void()>& Handler, std::string& Failure);
    void ShowException(std::string_view Message);
    // The error report of a failed close, which offers to try again later
    // (the window stays open) or to close without saving: true for the
    // latter.
    bool ShowCloseFailure(std::string_view Message);

private:
    std::unique_ptr<QApplication> Qt;
    std::string AppTitle;
    QWidget* MainForm = nullptr;
};

// The one application object, set while a TApplication lives.
extern TApplication* Application;

class TForm : public QWidget {
public:
    explicit TForm(QWidget* Parent = nullptr);

    std::function<void()> OnShow; // once, before the window is first visible
    // A failure in it keeps the window open, unless the user chooses to
    // close all the same.
    std::function<void()> OnClose;

    void SetCaption(const std::string& Caption);

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    bool Shown = false;
};
