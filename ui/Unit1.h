// The main window: the how-to, the two alignment groups, the border selector
// with its live preview, the caption controls, the convert button and the
// two hidden buffers. Each option of the option table is bound to the
// control that shows it; a conversion gathers them into one TTableOptions.
//
// Beside that designed area stands a second part: the options that came
// later, the code of the last conversion and a status line that says what
// each click read, wrote or refused.
//
// A click on the convert button pastes the clipboard (its text and its HTML
// flavour) into Memo1, converts it into Memo2 and copies Memo2 back to the
// clipboard. A large clipboard is converted on a worker thread while the
// window stays live; Escape calls it off, and so does closing the window,
// and a conversion called off leaves the clipboard as it was. Memo2 keeps
// the code copied last, so a click that finds it still on the clipboard
// converts nothing; neither does one on a clipboard without a cell, which
// stays as it was. The first showing loads the kept options from the
// settings file; closing saves them.
#pragma once

#include "platform/Buttons.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/IniFiles.h"
#include "platform/Memo.h"
#include "platform/StdCtrls.h"

#include "conversion/TableOptions.h"
#include "settings/Options.h"

#include <QThread>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TForm1 : public TForm {
public:
    // SettingsLocation: where the settings file lies that the first showing loads
    // and each close saves; the program passes the one beside itself.
    explicit TForm1(TProfileLocation SettingsLocation);
    ~TForm1() override;

    TMemo* Memo1;
    TMemo* Memo2;
    TGroupBox* GroupBox1;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TSpeedButton* SpeedButton1;
    TLabel* Label5;
    TRadioGroup* RadioGroup1;
    TGroupBox* GroupBox2;
    TShape* Shape1;
    TShape* Shape2;
    TShape* Shape3;
    TShape* Shape4;
    TShape* Shape5;
    TShape* Shape6;
    TShape* Shape7;
    TShape* Shape8;
    TLabel* Label6;
    TLabel* Label7;
    TLabel* Label8;
    TLabel* Label9;
    TLabel* Label10;
    TLabel* Label11;
    TLabel* Label12;
    TLabel* Label13;
    TSpeedButton* SpeedButton2;
    TSpeedButton* SpeedButton3;
    TSpeedButton* SpeedButton4;
    TSpeedButton* SpeedButton5;
    TSpeedButton* SpeedButton6;
    TSpeedButton* SpeedButton7;
    TSpeedButton* SpeedButton8;
    TRadioGroup* RadioGroup2;
    TGroupBox* GroupBox3;
    TCheckBox* CheckBox1;
    TEdit* Edit1;
    TRadioButton* RadioButton1;
    TRadioButton* RadioButton2;
    TLabel* Label14;

    // The second part: the later options, the code view and the status line.
    TGroupBox* GroupBox4;
    TLabel* Label15;
    TComboBox* ComboBox1; // style
    TLabel* Label16;
    TComboBox* ComboBox2; // escape mode
    TLabel* Label17;
    TComboBox* ComboBox3; // long tables
    TLabel* Label19;
    TComboBox* ComboBox4; // shrinking a wide table
    TLabel* Label18;
    TEdit* Edit2;         // label
    TCheckBox* CheckBox2; // columns as in the sheet
    TCheckBox* CheckBox3; // merged rows
    TCheckBox* CheckBox4; // colours
    TCheckBox* CheckBox5; // Unicode kept
    TGroupBox* GroupBox5;
    TCodeView* Memo3;
    TStatusLine* StatusLine1;

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void FormShow();
    void FormClose();
    void CheckBox1Click();
    void CheckBox2Click();
    void ComboBox1Change();

    // A conversion on the worker thread is under way.
    bool Converting() const { return Job != nullptr; }
    // Calls off the conversion under way and waits until it has ended; the
    // clipboard stays as it was.
    void CancelConversion();

    // The seven rule toggles, from the left edge to the bottom rule.
    static constexpr std::size_t RuleToggleCount = 7;
    TSpeedButton* RuleToggle(std::size_t Index) const { return RuleToggles[Index]; }
    // The options as the controls show them now.
    TTableOptions GatherOptions() const;

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void BuildBuffers();
    void BuildHowTo();
    void BuildConvertButton();
    void BuildAlignmentGroups();
    void BuildBorderSelector();
    void BuildCaptionGroup();
    void BuildMoreOptions();
    void BuildCodeAndStatus();
    void SetTabOrder();
    void BindKeys();
    void BindOptions();

    struct TJob;
    void StartConversion(std::unique_ptr<TJob> Work);
    void ConversionEnded();
    void FinishConversion(TJob& Work);
    void ShowStatus(const std::string& Status);

    // How one option of the table is read from its control and shown on it;
    // a text option's control also holds the switch that it turns on.
    struct TBinding {
        const Settings::TOption* Option;
        std::function<int()> Read;
        std::function<void(int)> Show;
        std::function<std::string()> ReadText;
        std::function<void(const std::string&)> ShowText;
    };
    void Bind(const char* Flag, std::function<int()> Read, std::function<void(int)> Show,
              std::function<std::string()> ReadText = nullptr,
              std::function<void(const std::string&)> ShowText = nullptr);

    const TProfileLocation SettingsLocation;
    // Created by the first showing and kept to the end of the process.
    std::unique_ptr<TIniFile> IniFile;
    std::vector<TBinding> Bindings;
    TSpeedButton* RuleToggles[RuleToggleCount] = {};
    // The conversion under way on Worker; both null while none is.
    std::unique_ptr<TJob> Job;
    QThread* Worker = nullptr;
    unsigned Runs = 0; // workers started and ended, to tell a stale end
};

extern TForm1* Form1;
