// The main window: the how-to, the two alignment groups, the border selector
// with its live preview, the caption controls, the convert button and the
// two hidden buffers. Each option of the option table is bound to the
// control that shows it; a conversion gathers them into one TTableOptions.
//
// A click on the convert button pastes the clipboard (its text and its HTML
// flavour) into Memo1, converts it into Memo2 and copies Memo2 back to the
// clipboard. Memo2 keeps the code copied last, so a click that finds it
// still on the clipboard converts nothing; neither does one on a clipboard
// without a cell, which stays as it was. The first showing loads the kept
// options from the settings file; closing saves them.
#pragma once

#include "platform/Buttons.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/IniFiles.h"
#include "platform/Memo.h"
#include "platform/StdCtrls.h"

#include "conversion/TableOptions.h"
#include "settings/Options.h"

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

    // The seven rule toggles, from the left edge to the bottom rule.
    static constexpr std::size_t RuleToggleCount = 7;
    TSpeedButton* RuleToggle(std::size_t Index) const { return RuleToggles[Index]; }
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
    void BindKeys();
    void BindOptions();

    // How one option of the table is read from its control and shown on it;
    // a text option's control also holds the switch that it turns on.
    struct TBinding {
        const Settings::TOption* Option;
        std::function<int()> Read;
        std::function<void(int)> Show;
        std::function<std::string()> ReadText;
    };
    void Bind(const char* Flag, std::function<int()> Read, std::function<void(int)> Show,
              std::function<std::string()> ReadText = nullptr);

    const TProfileLocation SettingsLocation;
    // Hand-edited in the settings file only, so no control holds it.
    TEscapeMode Escape = emMarkup;
    // Created by the first showing and kept to the end of the process.
    std::unique_ptr<TIniFile> IniFile;
    std::vector<TBinding> Bindings;
    TSpeedButton* RuleToggles[RuleToggleCount] = {};
};

extern TForm1* Form1;
