// Reads the HTML flavour that spreadsheets put on the clipboard into a grid
// (conversion/Grid.h): merged cells, bold, italic and underlined text, line
// breaks. The HTML goes in as UTF-8 bytes, in blocks of any size, through
// libxml2's HTML parser; the grid follows the HTML standard's table model.
//
// Only a document whose visible content is exactly one table gives a grid:
// comments, <head>, <style>, <script>, <title>, white space and wrapper
// elements around the table do not count. Class rules of <style> blocks
// apply to the elements after them, as spreadsheets put them first.
#pragma once

#include "conversion/Grid.h"

#include <memory>
#include <string>
#include <string_view>

class THtmlTableReader {
public:
    THtmlTableReader();
    ~THtmlTableReader();
    THtmlTableReader(const THtmlTableReader&) = delete;
    THtmlTableReader& operator=(const THtmlTableReader&) = delete;

    void Feed(std::string_view Block);
    // Ends the input. True with the grid when it held one table with at
    // least one cell; otherwise false, and Why says in a few words what it
    // held instead. Call once.
    bool Finish(TGrid& Grid, std::string& Why);

    struct TState;

private:
    void FeedStart();
    std::unique_ptr<TState> State;
};

bool ReadHtmlTable(std::string_view Html, TGrid& Grid, std::string& Why);
