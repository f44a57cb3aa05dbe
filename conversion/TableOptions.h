// The complete set of choices that shape one conversion. While the program
// runs the choices live in the window's controls; a record is filled from
// them for one conversion and dropped afterwards.
#pragma once

#include <string>

enum TCaptionPlacement { cpBelow, cpAbove };

// How a cell's text (and the caption's) reaches the LaTeX source.
// emMarkup keeps the cell's own markup ("$x_1$", "\textbf{a}", "\%") and
// escapes only what can never compile; emText shows every byte as itself on
// the page; emPercent escapes "%" only and leaves the caption raw, the output
// of earlier versions.
enum TEscapeMode { emMarkup, emText, emPercent };

// Whether a table is a longtable, which breaks across pages; ltAuto where
// it is longer than a page.
enum TLongTable { ltAuto, ltYes, ltNo };

// Whether a table wider than the line is shrunk to it; ftAuto where it is
// judged wider than an article's line.
enum TFit { ftAuto, ftYes, ftNo };

// Characters that pdflatex cannot typeset as they are: written as the LaTeX
// that shows them, or kept for engines that read Unicode.
enum TUnicodeMode { umConvert, umKeep };

// The rules' look: vertical bars and \hline as earlier versions write
// them, or booktabs' rules of different weights and no vertical rules.
enum TTableStyle { tsClassic, tsBooktabs };

// Columns of plain numbers as they are, or as siunitx's S columns, which
// align them at the decimal mark.
enum TNumberColumns { ncAsLetters, ncSiunitx };

// Item indexes of the two alignment radio groups, whose items are
// "Linksbündig", "Zentriert" and "Rechtsbündig"; aiNone is no item checked.
// They stay plain ints because a settings file may hold any of them.
inline constexpr int aiNone = -1;
inline constexpr int aiLeft = 0;
inline constexpr int aiCenter = 1;
inline constexpr int aiRight = 2;
// Columns only: each column as the sheet shows it.
inline constexpr int aiSheet = 3;

// Whether Label may stand in \label{}: ASCII letters, digits and ":-_."
// only. The empty label is no label.
bool IsValidLabel(const std::string& Label);

struct TTableOptions {
    // Columns: aiLeft "l", aiCenter "c", aiRight "r", aiNone no letter,
    // aiSheet each column's own.
    int ColumnAlignment = aiCenter;
    // The table: aiCenter a center environment, aiRight flushright, aiLeft
    // and aiNone no environment.
    int TableAlignment = aiCenter;
    bool LeftRule = false;
    bool InnerColumnRules = true;
    bool RightRule = false;
    bool TopRule = false;
    bool HeaderRule = true;
    bool InnerRowRules = false;
    bool BottomRule = false;
    bool CaptionEnabled = false;
    std::string CaptionText;
    TCaptionPlacement CaptionPlacement = cpBelow;
    TEscapeMode Escape = emMarkup;
    TLongTable LongTable = ltAuto;
    TFit Fit = ftAuto;
    TUnicodeMode Unicode = umConvert;
    TTableStyle Style = tsClassic;
    std::string Label; // \label{} after the caption; empty for none
    TNumberColumns Numbers = ncAsLetters;
    bool Multirow = false; // a cell merged across rows as \multirow, centred over them
    bool Colors = false;   // the cells' background and text colours
};
