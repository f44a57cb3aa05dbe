// The complete set of choices that shape one conversion. While the program
// runs the choices live in the window's controls; a record is filled from
// them for one conversion and dropped afterwards.
#pragma once

#include <string>

enum TCaptionPlacement { cpBelow, cpAbove };

struct TTableOptions {
    int ColumnAlignment = 1; // item index: 0 left, 1 centre, 2 right, -1 none
    int TableAlignment = 1;  // item index: 0 none, 1 center, 2 flushright, -1 none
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
};
