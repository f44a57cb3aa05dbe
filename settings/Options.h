// Every option of a conversion, declared once: its field, its flag on the
// filter's command line, its values by name, its key in the settings file
// and its help text. The filter's parser and --help, the settings reader and
// writer and the window's bindings all loop over this table, so a new option
// is a row here, its field in TTableOptions, the code that uses it and its
// tests. Defaults are those of a fresh TTableOptions.
#pragma once

#include "conversion/TableOptions.h"

#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace Settings {

inline constexpr const char* FileName = "Quorvel.ini";
inline constexpr const char* TableSection = "tabelle";
inline constexpr const char* BorderSection = "rahmen";

enum TOptionKind {
    okChoice, // --Flag=NAME, one of Names
    okRule,   // a table rule; --rules=LIST sets them all at once
    okText,   // --Flag=TEXT, which also turns Enables on
    okSwitch, // --Flag, with no value, sets the value On
};

// How the settings file keeps a value.
enum TFileForm {
    ffNone,    // not kept
    ffInteger, // an item index, clamped to Min .. Max as the radio groups clamp it
    ffBool,    // "0" or "1"
    ffName,    // one of Names, in any letter case; anything else is the default
    ffText,    // the text as it stands; one that Valid refuses is the default
};

struct TValueName {
    const char* Name;
    int Value;
};

struct TStored {
    const char* Section = nullptr;
    const char* Key = nullptr;
    TFileForm Form = ffNone;
    bool Written = true; // false: read at every start, edited by hand only
    int Min = 0, Max = 0;
};

struct TOption {
    TOptionKind Kind;
    const char* Flag; // for a rule, its name in --rules
    const char* Help;
    TStored Stored;
    const TValueName* Names = nullptr;
    std::size_t NameCount = 0;
    int On = 1; // okSwitch
    // Every kind but okText keeps its value as an int here.
    int (*Get)(const TTableOptions&) = nullptr;
    void (*Set)(TTableOptions&, int) = nullptr;
    std::string TTableOptions::*Text = nullptr;
    bool TTableOptions::*Enables = nullptr;      // okText: null where the text enables nothing
    bool (*Valid)(const std::string&) = nullptr; // okText: null where any text is valid
    const char* Allowed = nullptr;               // what Valid lets through, for a refusal

    const TValueName* begin() const { return Names; }
    const TValueName* end() const { return Names + NameCount; }
};

template <auto Field> constexpr int GetField(const TTableOptions& O) {
    return static_cast<int>(O.*Field);
}
template <auto Field> constexpr void SetField(TTableOptions& O, int Value) {
    O.*Field = static_cast<std::remove_reference_t<decltype(O.*Field)>>(Value);
}

template <auto Field, std::size_t N>
constexpr TOption Choice(const char* Flag, const TValueName (&Names)[N], const char* Help,
                         TStored Stored) {
    TOption O{okChoice, Flag, Help, Stored};
    O.Names = Names;
    O.NameCount = N;
    O.Get = GetField<Field>;
    O.Set = SetField<Field>;
    return O;
}

template <auto Field> constexpr TOption Rule(const char* Name, const char* Key) {
    TOption O{okRule, Name, "", {BorderSection, Key, ffBool}};
    O.Get = GetField<Field>;
    O.Set = SetField<Field>;
    return O;
}

template <auto Field, auto Enables> constexpr TOption Text(const char* Flag, const char* Help) {
    TOption O{okText, Flag, Help, {}};
    O.Text = Field;
    O.Enables = Enables;
    return O;
}

template <auto Field>
constexpr TOption Text(const char* Flag, const char* Help, bool (*Valid)(const std::string&),
                       const char* Allowed, TStored Stored = {}) {
    TOption O{okText, Flag, Help, Stored};
    O.Text = Field;
    O.Valid = Valid;
    O.Allowed = Allowed;
    return O;
}

template <auto Field>
constexpr TOption Switch(const char* Flag, int On, const char* Help, TStored Stored = {}) {
    TOption O{okSwitch, Flag, Help, Stored};
    O.On = On;
    O.Get = GetField<Field>;
    O.Set = SetField<Field>;
    return O;
}

inline constexpr TValueName AlignmentNames[] = {
    {"left", aiLeft},
    {"center", aiCenter},
    {"right", aiRight},
};
inline constexpr TValueName ContentNames[] = {
    {"left", aiLeft}, {"center", aiCenter}, {"right", aiRight}, {"sheet", aiSheet}};
inline constexpr TValueName StyleNames[] = {{"classic", tsClassic}, {"booktabs", tsBooktabs}};
inline constexpr TValueName NumberNames[] = {{"letters", ncAsLetters}, {"siunitx", ncSiunitx}};
inline constexpr TValueName EscapeNames[] = {
    {"markup", emMarkup},
    {"text", emText},
    {"percent", emPercent},
};
inline constexpr TValueName LongTableNames[] = {
    {"auto", ltAuto},
    {"yes", ltYes},
    {"no", ltNo},
};
inline constexpr TValueName FitNames[] = {
    {"auto", ftAuto},
    {"yes", ftYes},
    {"no", ftNo},
};
inline constexpr TValueName UnicodeNames[] = {
    {"convert", umConvert},
    {"keep", umKeep},
};

// The flag that sets the rules, and what --help says of it.
inline constexpr const char* RulesFlag = "rules";
inline constexpr const char* RulesHelp = "exactly these rules on, comma-separated from";

// In the order of the settings file's keys; the rules from the left edge to
// the bottom rule.
inline constexpr TOption Options[] = {
    Choice<&TTableOptions::ColumnAlignment>(
        "content", ContentNames,
        "alignment letter of every column; sheet: each column's as the sheet shows it, numbers "
        "right and text left",
        {TableSection, "inhalt", ffInteger, true, aiNone, aiSheet}),
    Choice<&TTableOptions::TableAlignment>(
        "placement", AlignmentNames, "left: no environment; center: center; right: flushright",
        {TableSection, "ausrichtung", ffInteger, true, aiNone, aiRight}),
    Rule<&TTableOptions::LeftRule>("left", "button2"),
    Rule<&TTableOptions::InnerColumnRules>("inner", "button3"),
    Rule<&TTableOptions::RightRule>("right", "button4"),
    Rule<&TTableOptions::TopRule>("top", "button5"),
    Rule<&TTableOptions::HeaderRule>("header", "button6"),
    Rule<&TTableOptions::InnerRowRules>("rows", "button7"),
    Rule<&TTableOptions::BottomRule>("bottom", "button8"),
    Choice<&TTableOptions::Escape>("escape", EscapeNames,
                                   "markup: keep the cells' LaTeX markup, escape what can never "
                                   "compile; text: every character as typed; percent: only %, as "
                                   "earlier versions",
                                   {TableSection, "maskierung", ffName}),
    Choice<&TTableOptions::LongTable>("long", LongTableNames,
                                      "a longtable (package longtable), which breaks across "
                                      "pages; auto: where the table is longer than a page",
                                      {TableSection, "lang", ffName}),
    Choice<&TTableOptions::Fit>("fit", FitNames,
                                "shrink the table to the line: a tabular in adjustbox's box "
                                "of max width \\linewidth (package adjustbox), a longtable in a "
                                "smaller font; auto: where it looks wider than an article's line",
                                {TableSection, "breite", ffName}),
    Choice<&TTableOptions::Unicode>("unicode", UnicodeNames,
                                    "convert: characters pdflatex cannot typeset as the LaTeX "
                                    "that shows them; keep: as they are, for LuaLaTeX and XeLaTeX",
                                    {TableSection, "unicode", ffName}),
    Choice<&TTableOptions::Style>("style", StyleNames,
                                  "classic: \\hline and vertical rules, as earlier versions; "
                                  "booktabs: \\toprule, \\midrule, \\bottomrule and no vertical "
                                  "rules (package booktabs)",
                                  {BorderSection, "stil", ffName}),
    Choice<&TTableOptions::Numbers>("numbers", NumberNames,
                                    "siunitx: a column of plain numbers as an S column, aligned "
                                    "at the decimal mark (package siunitx)",
                                    {TableSection, "zahlen", ffName, false}),
    Switch<&TTableOptions::Multirow>("multirow", 1,
                                     "a cell merged across rows as \\multirow, centred over "
                                     "them (package multirow)",
                                     {TableSection, "zeilenverbund", ffBool}),
    Switch<&TTableOptions::Colors>("colors", 1,
                                   "the cells' background and text colours from the HTML "
                                   "(package xcolor with its table option)",
                                   {TableSection, "farben", ffBool}),
    Text<&TTableOptions::CaptionText, &TTableOptions::CaptionEnabled>(
        "caption", "put the table in a float with this caption"),
    Switch<&TTableOptions::CaptionPlacement>("caption-above", cpAbove,
                                             "caption above the tabular (default below)"),
    Switch<&TTableOptions::CaptionEnabled>("caption-from-html", 1,
                                           "put the table in a float with the HTML's own caption"),
    Text<&TTableOptions::Label>("label",
                                "\\label{TEXT} after the caption, in the float (in a longtable "
                                "only with a caption); letters, digits and :-_. only",
                                IsValidLabel, "letters, digits and :-_. only",
                                {TableSection, "label", ffText}),
};

// The row of the option with this flag (or rule name); a name that is not
// in the table is a fault of the caller.
inline const TOption& Option(std::string_view Flag) {
    for (const TOption& O : Options)
        if (Flag == O.Flag)
            return O;
    throw std::logic_error("no option '" + std::string(Flag) + "'");
}

} // namespace Settings
