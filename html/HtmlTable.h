// Reads the HTML flavour that spreadsheets put on the clipboard into a grid
// (conversion/Grid.h): merged cells, bold, italic, underlined, struck-through,
// raised and lowered text, line breaks, header cells and the caption. The
// HTML goes in as UTF-8 bytes, whole (an invalid sequence reads as U+FFFD),
// through our tokenizer (HtmlTokenizer.h), which hands over tags and text as
// it meets them; the grid follows the HTML standard's table model. Every
// step is linear in the input, whatever it holds.
//
// The grid holds what a browser shows, and only that: what the document's
// CSS hides (display: none; so LibreOffice's notes, which its own rule
// hides) gives no text, a hidden row is no row, and <script>, <style> and
// <template> are never shown. A <th> is bold and centred, as the browser's
// own style sheet has it, unless the document's rules say otherwise.
//
// Only a document whose visible content is exactly one table gives a grid:
// comments, <head>, <style>, <script>, <title>, hidden elements, white space
// and wrapper elements around the table do not count. Class rules of <style>
// blocks apply to the elements after them, as spreadsheets put them first.
#pragma once

#include "HtmlTokenizer.h"
#include "conversion/Grid.h"

#include <string>
#include <string_view>

// True with the grid when the document's visible content is one table with
// at least one cell; otherwise false, and Why says in a few words what it
// holds instead. A byte order mark at the start is skipped.
// Throws TCancelled once Cancel is set, polled at every tag. Passed, where
// given, hears of the parts of Html that the reader is done with.
bool ReadHtmlTable(std::string_view Html, TGrid& Grid, std::string& Why,
                   const TCancelFlag* Cancel = nullptr, const TPassedInput* Passed = nullptr);
