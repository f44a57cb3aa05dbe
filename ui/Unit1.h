// The main window: the how-to, the two alignment groups, the border selector
// with its live preview, the caption controls, the convert button and the
// two hidden buffers. The controls are the only store of the options while
// the program runs; a conversion gathers them into one TTableOptions.
//
// A click on the convert button pastes the clipboard into Memo1, converts it
// into Memo2 and copies Memo2 back to the clipboard. The first showing loads
// the nine stored options from the settings file; closing saves them.
#pragma once

#include "platform/Buttons.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/IniFiles.h"
#include "platform/Memo.h"
#include "platform/StdCtrls.h"

#include "conversion/TableOptions.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>

class TForm1 : public TForm {
public:
    // SettingsLocation: where the settings file lies that the first showing loads
    // and each close saves; the program passes the one beside itself.
    explicit TForm1(TProfileLocation SettingsLocation);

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

    // The seven rule toggles, SpeedButton2 to SpeedButton8.
    // The toggle of Settings::Rules[Index].
    TSpeedButton* RuleToggle(std::size_t Index) const;
    // The options as the controls show them now.
    TTableOptions GatherOptions() const;

private:
    void BuildBuffers();
    void BuildHowTo();
    void BuildConvertButton();
    void BuildAlignmentGroups();
    void BuildBorderSelector();
    void BuildCaptionGroup();
    void SetTabOrder();

    const TProfileLocation SettingsLocation;
    // Hand-edited in the settings file only, so no control holds it.
    TEscapeMode Escape = emMarkup;
    // Created by the first showing and kept to the end of the process.
    std::unique_ptr<TIniFile> IniFile;
    std::array<TSpeedButton*, 9> ToggleNumbered{}; // SpeedButtonn at n
};

extern TForm1* Form1;
